// Enumeration over generated sysfs trees: the cost must stay linear in units whatever the host
// layout, since every iSCSI session, USB disk and libata port is a SCSI host of its own.
#include "../tests/device/FakeSysfs.h"
#include "disklens/device/LinuxPlatform.h"
#include "disklens/device/SCSIDevice.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>

using namespace DeviceAccess;

namespace {

// A tree of `units` units spread evenly over `hosts` hosts; claimed units are sd disks found
// through their block nodes, unclaimed ones are reached through each host's port path.
const CFakeSysfs& Tree(int units, int hosts, bool claimed) {
    static std::map<std::tuple<int, int, bool>, std::unique_ptr<CFakeSysfs>> trees;
    auto& tree = trees[{units, hosts, claimed}];
    if (tree)
        return *tree;
    tree = std::make_unique<CFakeSysfs>();
    for (int host = 0; host < hosts; ++host)
        tree->AddHost(host, "pci0000:00/0000:00:1f.2/ata" + std::to_string(host + 1), "ahci");
    const int perHost = (units + hosts - 1) / hosts;
    for (int i = 0; i < units; ++i) {
        const int host = i / perHost;
        // A port request names target and LUN in one byte each.
        const int target = (i % perHost) % 256;
        const int lun = (i % perHost) / 256;
        const std::string n = std::to_string(i);
        CFakeSysfs::Unit unit = UnitOf(
            std::to_string(host) + ":0:" + std::to_string(target) + ":" + std::to_string(lun), "",
            claimed ? "sd" : "", "ATA", "Disk " + n, "1", 0, claimed ? "sd" + n : "", "", "", "sg" + n);
        unit.m_abInquiry = MakeInquiry(0, "ATA", "Disk " + n, "1", 96);
        tree->AddUnit(unit);
    }
    return *tree;
}

void Enumerate(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    const int hosts = static_cast<int>(state.range(1));
    const bool claimed = state.range(2) != 0;
    const CFakeSysfs& tree = Tree(units, hosts, claimed);
    CSCSIDeviceArray devices(CreateLinuxPlatform(tree.Sys(), tree.Dev()));
    for (auto _ : state) {
        devices.Enumerate();
        if (devices.GetCount() != units) {
            state.SkipWithError("not every unit was listed");
            break;
        }
    }
    state.counters["units"] = units;
}

void Layouts(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"units", "hosts", "claimed"});
    for (int units : {1000, 10000}) {
        for (int hosts : {1, 100, units}) {
            for (int claimed : {1, 0})
                bench->Args({units, hosts, claimed});
        }
    }
    bench->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(Enumerate)->Apply(Layouts);
