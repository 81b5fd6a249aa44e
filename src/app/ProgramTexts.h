#pragma once
// The texts of Qt's own dialogs (message box buttons, the folder picker,
// the progress dialog) in Chinese, whatever the system's language.
class QApplication;

namespace kelmora {

// Installs Qt's Chinese translations (Debian's qt6-translations-l10n,
// qtbase_zh_CN.qm in Qt's translations folder) and the few texts they lack.
// False when the translations are not installed: the dialogs then speak
// English.
bool loadQtChineseTexts(QApplication& app);

}  // namespace kelmora
