#pragma once
// The base of the 13 pages of the profile sheet: a read-only page that holds one profile
// object and its report list (control 203, a header that does not sort), and fills
// itself from the profile when its controls are made (the first time the page is shown).
// A sorted page keeps its rows in ascending order of their first column's text, compared
// as text ("10" before "2"); the others keep them in the order they come.
//
// Column widths are given in pixels of the dialog font the pages were laid out in (MS Sans
// Serif 8, 6 pixels to a horizontal dialog base unit); they are scaled to the font the
// desktop gives, and a column whose texts would still be cut grows to hold them whole.
#include <QPointer>
#include <QRect>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/ui/PropertyPage.h"
#include "profiles/kestrin_gui/PageView.h"

namespace vyd::profiles {

inline constexpr int IDC_LIST = 203;
inline constexpr int IDC_LIMIT = 204;
inline constexpr int IDC_USAGEBAR = 205;
inline constexpr int IDC_USAGETEXT = 206;
// The horizontal dialog base unit of the font the column widths were given in.
inline constexpr int kDesignBaseX = 6;

// The size of every page in dialog units (wide enough for the sheet's 13 tabs).
inline constexpr int kPageWidth = 400;
inline constexpr int kPageHeight = 150;

// The report list 203.
class CReportList final : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  // How wide the column must be to show its texts whole.
  int ContentWidth(int column) const { return sizeHintForColumn(column); }
};

class CProfilePage : public platform::PropertyPage, public IPageView {
 public:
  CProfilePage(int id, const char* caption, Profile profile, bool sorted);

  const Profile& GetProfile() const { return profile_; }
  bool IsSorted() const { return sorted_; }
  CReportList* List() const { return list_; }
  // What the list shows: the column headers and the rows' cells.
  std::vector<std::string> Columns() const;
  std::vector<std::vector<std::string>> Rows() const;
  // The column widths in pixels.
  std::vector<int> ColumnWidths() const;

  // IPageView: the list; the id pages add the limit field and the bar.
  void InsertColumn(const PageColumn& column) override;
  void InsertRow(const std::vector<std::string>& cells) override;
  void SetLimitText(const std::string&) override {}
  void ShowUsage(int32_t, int32_t) override {}
  void HideUsage() override {}

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
  // The page's content from its profile.
  virtual void Fill() = 0;
  // Where the list lies, in dialog units.
  virtual QRect ListRect() const { return QRect(7, 7, kPageWidth - 14, kPageHeight - 14); }

 private:
  Profile profile_;
  bool sorted_;
  QPointer<CReportList> list_;
};

}  // namespace vyd::profiles
