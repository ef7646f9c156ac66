// Data the viewer's windows share: where the program lives, its version strings and the two fonts
// of headings and labels.
#pragma once

#include <QFont>
#include <QString>
#include <memory>

namespace DiskLensApp {

// The program's version information. The strings are compiled in from the build.
struct CModuleVersionLSL {
    bool m_bFileFound = false;
    bool m_bVersionRead = false;
    QString m_strProductName;
    QString m_strCompanyName;
    QString m_strFileDescription;
    QString m_strProductVersion;
    QString m_strFileVersion;
    QString m_strLegalCopyright;
};

// The version line of the main dialog: "FileVersion - LegalCopyright" (" - " when both are empty).
QString VersionLine(const CModuleVersionLSL& version);

class CGlobalAppData {
public:
    // Made on first use, lives until the process ends.
    static CGlobalAppData& Get();

    const QString& GetModulePath();
    const QString& GetModuleDir();
    const QString& GetModuleName();
    const CModuleVersionLSL& GetVersion();
    // Arial, bold, 12 point: the warning's heading.
    const QFont& GetHeadingFont();
    // The dialog font in bold Arial: the main dialog's labels and version line.
    const QFont& GetLabelFont();

private:
    CGlobalAppData() = default;
    void ReadModulePath();

    bool m_bPathRead = false;
    QString m_strModulePath;
    QString m_strModuleDir;
    QString m_strModuleName;
    std::unique_ptr<CModuleVersionLSL> m_pVersion;
    std::unique_ptr<QFont> m_pFontHeading;
    std::unique_ptr<QFont> m_pFontLabel;
};

} // namespace DiskLensApp
