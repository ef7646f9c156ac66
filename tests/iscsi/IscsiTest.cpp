// The iSCSI back-end without a target: URLs and what may be shown of them, and the waits that
// must end (a peer that never answers, a port where nobody listens).
#include "disklens/device/IscsiPlatform.h"
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace DeviceAccess;

namespace {

TEST(IscsiUrl, PartsAndTheFormShownWithoutCredentials) {
    struct Case {
        const char* url;
        const char* portal;
        const char* target;
        int lun;
        const char* user;
        const char* shown;
    };
    const Case cases[] = {
        {"iscsi://10.0.0.5/iqn.2001-04.com.example:disk/3", "10.0.0.5:3260", "iqn.2001-04.com.example:disk",
         3, "", "iscsi://10.0.0.5:3260/iqn.2001-04.com.example:disk/3"},
        {"iscsi://san.example:3261/iqn.2001-04.com.example:tape/0", "san.example:3261",
         "iqn.2001-04.com.example:tape", 0, "", "iscsi://san.example:3261/iqn.2001-04.com.example:tape/0"},
        {"iscsi://alice%s3cret-pw@10.0.0.5:3260/iqn.2001-04.com.example:disk/255", "10.0.0.5:3260",
         "iqn.2001-04.com.example:disk", 255, "alice",
         "iscsi://10.0.0.5:3260/iqn.2001-04.com.example:disk/255"},
        // A target name escaped as libiscsi reads it comes back escaped the same way.
        {"iscsi://10.0.0.5/iqn.2001-04.com.example%3Adisk/1", "10.0.0.5:3260", "iqn.2001-04.com.example:disk",
         1, "", "iscsi://10.0.0.5:3260/iqn.2001-04.com.example:disk/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        IscsiLun lun;
        std::string error;
        ASSERT_TRUE(ParseIscsiUrl(c.url, lun, error)) << error;
        EXPECT_EQ(lun.m_strPortal, c.portal);
        EXPECT_EQ(lun.m_strTarget, c.target);
        EXPECT_EQ(lun.m_nLun, c.lun);
        EXPECT_EQ(lun.m_strUser, c.user);
        EXPECT_EQ(lun.Redacted(), c.shown);
        EXPECT_EQ(lun.Redacted().find("s3cret"), std::string::npos);
    }
}

TEST(IscsiUrl, MalformedOnesAreRefusedWithoutShowingThePassword) {
    for (const char* url :
         {"iscsi://alice%s3cret-pw@10.0.0.5:3260", "iscsi://alice%s3cret-pw@10.0.0.5/iqn.x:y",
          "http://alice%s3cret-pw@10.0.0.5/iqn.x:y/1", "alice%s3cret-pw", "",
          "iscsi://alice%s3cret-pw@10.0.0.5/iqn.x:y/256"}) {
        SCOPED_TRACE(url);
        IscsiLun lun;
        std::string error;
        EXPECT_FALSE(ParseIscsiUrl(url, lun, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(IscsiUrl, ChapCredentialsMayComeFromTheEnvironment) {
    ::setenv("LIBISCSI_CHAP_USERNAME", "bob", 1);
    ::setenv("LIBISCSI_CHAP_PASSWORD", "env-secret", 1);
    IscsiLun lun;
    std::string error;
    const bool parsed = ParseIscsiUrl("iscsi://10.0.0.5/iqn.x:y/1", lun, error);
    ::unsetenv("LIBISCSI_CHAP_USERNAME");
    ::unsetenv("LIBISCSI_CHAP_PASSWORD");
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(lun.m_strUser, "bob");
    EXPECT_EQ(lun.m_strPassword, "env-secret");
    EXPECT_EQ(lun.Redacted(), "iscsi://10.0.0.5:3260/iqn.x:y/1");
}

// A loopback socket that listens (and so accepts connections into its backlog) but never reads.
class CSilentPeer {
public:
    CSilentPeer() {
        m_nFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_nFd < 0 || ::bind(m_nFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(m_nFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_nPort = ntohs(address.sin_port);
    }
    ~CSilentPeer() {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    bool Listen() { return ::listen(m_nFd, 4) == 0; }
    int Port() const { return m_nPort; }

private:
    int m_nFd = -1;
    int m_nPort = 0;
};

struct EnumerationOutcome {
    int m_nDevices = 0;
    std::vector<IscsiFailure> m_arrFailures;
    double m_dSeconds = 0;
};

EnumerationOutcome EnumerateOne(const std::string& url, int timeOutSeconds) {
    IscsiLun lun;
    std::string error;
    EXPECT_TRUE(ParseIscsiUrl(url, lun, error)) << error;
    const auto platform = CreateIscsiPlatform(nullptr, {lun}, timeOutSeconds);
    CSCSIDeviceArray devices(platform);
    const auto start = std::chrono::steady_clock::now();
    devices.Enumerate();
    EnumerationOutcome outcome;
    outcome.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.m_nDevices = devices.GetCount();
    outcome.m_arrFailures = platform->Failures();
    return outcome;
}

TEST(IscsiSession, APeerThatNeverAnswersTheLoginTimesOut) {
    CSilentPeer peer;
    ASSERT_TRUE(peer.Listen());
    const EnumerationOutcome outcome =
        EnumerateOne("iscsi://127.0.0.1:" + std::to_string(peer.Port()) + "/iqn.x:y/0", 1);
    EXPECT_EQ(outcome.m_nDevices, 0);
    ASSERT_EQ(outcome.m_arrFailures.size(), 1u);
    EXPECT_EQ(outcome.m_arrFailures[0].m_nSystemError, ErrorSemTimeout);
    EXPECT_EQ(outcome.m_arrFailures[0].m_strUrl,
              "iscsi://127.0.0.1:" + std::to_string(peer.Port()) + "/iqn.x:y");
    EXPECT_LT(outcome.m_dSeconds, 3.0);
}

TEST(IscsiSession, APortWhereNobodyListensIsUnreachable) {
    int port = 0;
    {
        CSilentPeer closed; // bound, then closed unheard: nothing listens there
        port = closed.Port();
    }
    const EnumerationOutcome outcome =
        EnumerateOne("iscsi://127.0.0.1:" + std::to_string(port) + "/iqn.x:y/0", 5);
    EXPECT_EQ(outcome.m_nDevices, 0);
    ASSERT_EQ(outcome.m_arrFailures.size(), 1u);
    EXPECT_EQ(outcome.m_arrFailures[0].m_nSystemError, ErrorDevNotExist);
    EXPECT_EQ(outcome.m_arrFailures[0].m_strText.find('\n'), std::string::npos);
    EXPECT_LT(outcome.m_dSeconds, 3.0);
}

TEST(IscsiDiscovery, AMalformedPortalIsBadInputAndAnUnansweredOneTimesOut) {
    std::vector<IscsiLun> luns;
    IscsiFailure failure;
    std::vector<IscsiFailure> failures;
    EXPECT_FALSE(DiscoverIscsiLuns("iscsi://", 1, luns, failure, failures));
    EXPECT_EQ(failure.m_nSystemError, ErrorInvalidParameter);

    CSilentPeer peer;
    ASSERT_TRUE(peer.Listen());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DiscoverIscsiLuns("127.0.0.1:" + std::to_string(peer.Port()), 1, luns, failure, failures));
    EXPECT_EQ(failure.m_nSystemError, ErrorSemTimeout);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
    EXPECT_TRUE(luns.empty());
}

} // namespace
