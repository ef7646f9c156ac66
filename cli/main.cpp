// disklens-cli: decodes a CDB given as hex bytes and prints its fields.
#include "disklens/FieldWnd.h"
#include "disklens/Plugins.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace DatabaseEngine;

int main(int argc, char** argv) {
    std::string hex = argc > 1 ? argv[1] : "1E 00 00 00 01 00";
    std::vector<uint8_t> cdb;
    std::istringstream in(hex);
    std::string token;
    while (in >> token) {
        try {
            size_t used = 0;
            const unsigned long v = std::stoul(token, &used, 16);
            if (used != token.size() || v > 0xFF)
                throw std::invalid_argument(token);
            cdb.push_back(static_cast<uint8_t>(v));
        } catch (const std::exception&) {
            std::fprintf(stderr, "disklens-cli: not a hex byte: %s\n", token.c_str());
            return 2;
        }
    }
    CLSPluginMaster master;
    master.SetDeviceInfo("", "", 0, 0);
    master.SetBuffers(cdb.data(), static_cast<int32_t>(cdb.size()), nullptr, 0, nullptr, 0, 0);
    std::string name;
    const uint32_t id = master.Identify(name);
    CLSFieldWndArray fields;
    master.Decode(fields, 0, id);
    std::printf("CDB - %s\n", name.c_str());
    for (const CLSFieldWnd& f : fields)
        std::printf("  %2d.%d-%2d.%d  %-28s %s\n", f.m_nStartByte, f.m_nStartBit, f.m_nEndByte, f.m_nEndBit,
                    f.m_strName.c_str(), f.m_strValue.c_str());
    return 0;
}
