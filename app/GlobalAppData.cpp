#include "GlobalAppData.h"

#include "AppVersion.h"
#include "CDBViewFonts.h"
#include "DialogUnits.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace DiskLensApp {

QString VersionLine(const CModuleVersionLSL& version) {
    return version.m_strFileVersion + QStringLiteral(" - ") + version.m_strLegalCopyright;
}

CGlobalAppData& CGlobalAppData::Get() {
    static CGlobalAppData data;
    return data;
}

void CGlobalAppData::ReadModulePath() {
    if (m_bPathRead)
        return;
    m_bPathRead = true;
    m_strModulePath = QCoreApplication::applicationFilePath();
    const QFileInfo info(m_strModulePath);
    m_strModuleDir = info.absolutePath();
    m_strModuleName = info.fileName();
}

const QString& CGlobalAppData::GetModulePath() {
    ReadModulePath();
    return m_strModulePath;
}

const QString& CGlobalAppData::GetModuleDir() {
    ReadModulePath();
    return m_strModuleDir;
}

const QString& CGlobalAppData::GetModuleName() {
    ReadModulePath();
    return m_strModuleName;
}

const CModuleVersionLSL& CGlobalAppData::GetVersion() {
    if (!m_pVersion) {
        m_pVersion = std::make_unique<CModuleVersionLSL>();
        m_pVersion->m_bFileFound = QFileInfo::exists(GetModulePath());
        m_pVersion->m_bVersionRead = true;
        m_pVersion->m_strProductName = QStringLiteral("DiskLens");
        m_pVersion->m_strCompanyName = QStringLiteral(DISKLENS_COMPANY);
        m_pVersion->m_strFileDescription = QStringLiteral("DiskLens Viewer");
        m_pVersion->m_strProductVersion = QStringLiteral(DISKLENS_VERSION);
        m_pVersion->m_strFileVersion = QStringLiteral(DISKLENS_VERSION);
        m_pVersion->m_strLegalCopyright = QStringLiteral(DISKLENS_COPYRIGHT);
    }
    return *m_pVersion;
}

const QFont& CGlobalAppData::GetHeadingFont() {
    if (!m_pFontHeading)
        m_pFontHeading = std::make_unique<QFont>(GraphicsEngine::TitleFont());
    return *m_pFontHeading;
}

const QFont& CGlobalAppData::GetLabelFont() {
    if (!m_pFontLabel) {
        // The face is Arial where there is one; TitleFont() has taught Qt Arial's stand-ins.
        GraphicsEngine::TitleFont();
        QFont font = DialogFont();
        font.setFamily(QStringLiteral("Arial"));
        font.setWeight(QFont::Bold);
        m_pFontLabel = std::make_unique<QFont>(font);
    }
    return *m_pFontLabel;
}

} // namespace DiskLensApp
