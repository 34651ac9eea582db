/*
 * Sets up one QFileDialog for choosing an existing profile file and, after an accepted run, keeps
 * the choice as a full path and a file name in the file system's encoding.
 */
#include "profiles/kestrin_gui/DlgOpenProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/MessageService.h"

namespace vyd::profiles {

CDlgOpenProfile::CDlgOpenProfile() {
  dialog_.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog_.setWindowTitle(QString::fromLatin1(kOpenProfileTitle));
  dialog_.setAcceptMode(QFileDialog::AcceptOpen);
  dialog_.setFileMode(QFileDialog::ExistingFile);
  dialog_.setNameFilter(QString::fromLatin1(kProfileFilter));
  dialog_.setDefaultSuffix(QStringLiteral("spp"));
  dialog_.setDirectory(QDir::currentPath());
  dialog_.selectFile(QString::fromLatin1(kDefaultProfileFile));
  dialog_.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

int CDlgOpenProfile::DoModal() {
  // Cleared before every run, so a cancel after an earlier choice does not return the old file.
  path_.clear();
  name_.clear();
  // An accepted dialog without a selection counts as a cancel; front() below needs at least one
  // entry.
  if (dialog_.exec() != QDialog::Accepted || dialog_.selectedFiles().isEmpty()) return platform::IDCANCEL;
  const QFileInfo chosen(dialog_.selectedFiles().front());
  // a path as the file system spells it (it is opened, not shown)
  path_ = QFile::encodeName(chosen.absoluteFilePath()).toStdString();
  name_ = QFile::encodeName(chosen.fileName()).toStdString();
  return platform::IDOK;
}

}  // namespace vyd::profiles
