/*
 * Carries out requests that arrive as messages and ask to read or operate the program's windows,
 * and replies to each with a flag and a text. A request is decoded, its target window is found,
 * and the action is tried first as a read and then as an operation; only operations are refused
 * while another modal window blocks the target. Controls are found by id or by a path of ids, and
 * operated through the dialog driver's functions, direct widget calls or synthetic mouse and key
 * events. An operation may open a nested event loop in which further requests are served, so the
 * operations in progress are kept on a shared stack that the "busy" request reports.
 */
#include "platform/ui/RemoteDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTreeView>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "common/QtText.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/DriveRequest.h"
#include "platform/ui/ListBox.h"
#include "platform/winmsg/Window.h"

namespace vyd::platform {
namespace {

using drive::Request;

std::string Title(const QWidget* w) { return w ? FromQString(w->windowTitle()) : std::string(); }

// Names the widget by its own class but by the title of the window it is in, so a control inside a
// dialog titled Orders reads as its class followed by "Orders".
std::string Describe(const QWidget* w) {
  return std::string(w->metaObject()->className()) + " \"" + Title(w->window()) + "\"";
}

// A menu or button text as compared: without the mnemonic marks, the shortcut after a tab
// and a trailing "...".
QString Plain(QString text) {
  // The shortcut is cut off first, so that the dots before it become the end of the text:
  // "&Open...", tab, "Ctrl+O" becomes "&Open...", then "Open...", then "Open".
  const int tab = text.indexOf('\t');
  if (tab >= 0) text.truncate(tab);
  text.remove('&');
  text = text.trimmed();
  if (text.endsWith("...")) text.chop(3);
  return text.trimmed();
}

// Both sides go through Plain, so the request may be written with or without the marks: "save"
// matches a button "&Save...".
bool SameText(const QString& a, std::string_view b) {
  return Plain(a).compare(Plain(ToQString(b)), Qt::CaseInsensitive) == 0;
}

// The whole text must be a decimal number: "12" and "-1" are read, "" and "12a" are refused. On
// refusal *value keeps what it had.
bool ParseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

// Returns the window an action works on, or nullptr with the reason in *why. An empty target means
// the same as "self", the window that received the request.
QWidget* FindTarget(QWidget* own, const std::string& target, std::string* why) {
  if (target.empty() || target == "self") {
    if (!own) *why = "the window has gone";
    return own;
  }
  if (target == "modal") {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) *why = "no modal window is open";
    return w;
  }
  if (target == "popup") {
    QWidget* w = QApplication::activePopupWidget();
    if (!w) *why = "no pop-up menu is open";
    return w;
  }
  if (target.rfind("title:", 0) == 0) {
    const std::string title = target.substr(6);
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || !SameText(w->windowTitle(), title)) continue;
      // Of several visible windows with the same title the first is kept, unless one of them is
      // the active modal window: that one wins wherever it stands in the list, as it is the one
      // that takes input.
      if (!found || w == QApplication::activeModalWidget()) found = w;
    }
    if (!found) *why = "no open window \"" + title + "\"";
    return found;
  }
  *why = "unknown target \"" + target + "\" (self, modal, popup or title:TEXT)";
  return nullptr;
}

// Whether a control is of the kind an action or read works on (an id that a window holds
// twice, a tree and a combo box on two panels, names the one that fits).
bool Fits(const QWidget* w, const std::string& action) {
  if (action == "choose" || action == "choosetext" || action == "entries") return qobject_cast<const QComboBox*>(w);
  if (action == "click" || action == "check") return qobject_cast<const QAbstractButton*>(w);
  if (action == "text") return !qobject_cast<const QTreeView*>(w);  // a tree's text is seldom meant
  if (action == "type")
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QDateTimeEdit*>(w);
  if (action == "select" || action == "dblclick" || action == "selecttext" || action == "dblclicktext" ||
      action == "item" || action == "dblitem" || action == "cell" || action == "dblcell" || action == "items" ||
      action == "cells" || action == "lines")
    return qobject_cast<const QAbstractItemView*>(w);
  // Actions without a kind of their own ("key", "keys", "slide") accept every control, and so does
  // the empty action that ControlPath passes for the outer steps of a path.
  return true;
}

// The control of the request, or nullptr with the reason.
QWidget* ControlOf(QWidget* target, const std::string& idText, std::string* why, const std::string& action = {}) {
  int id = 0;
  if (!ParseInt(idText, &id)) {
    *why = "\"" + idText + "\" is no control id";
    return nullptr;
  }
  // Id 0 means the widget with the focus if it lies in the target, otherwise the target itself.
  // Keys can thus be sent without knowing which control has the focus.
  if (id == 0) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == target || target->isAncestorOf(focus))) return focus;
    return target;
  }
  // the first visible control of the id: a window may hold the same id on several panels,
  // of which the operator sees one
  QWidget* c = nullptr;
  // The right kind weighs more than being visible: a hidden control that fits has rank 2 and beats
  // a visible one of the wrong kind with rank 1; fitting and visible gives 3. A later control must
  // have a higher rank to replace the one held, so among equals the first found stays.
  const auto rank = [&](const QWidget* w) { return (Fits(w, action) ? 2 : 0) + (w->isVisible() ? 1 : 0); };
  for (QWidget* w : target->findChildren<QWidget*>())
    if (ControlIdOf(w) == id && (!c || rank(w) > rank(c))) c = w;
  if (!c) *why = "no control " + idText + " in " + Describe(target);
  return c;
}

// A control named by an id, or by a path of ids ("1100/1008": the control 1008 inside the
// control 1100) where a window holds an id twice.
QWidget* ControlPath(QWidget* target, const std::string& path, std::string* why, const std::string& action) {
  // For "1100/1008" the first round looks up "1100" in the target and the second "1008" inside
  // that control. Only the last part is matched against the action, since the parts before it are
  // mere containers and need not be of its kind. The first part that is not found ends the search
  // with its reason in *why.
  size_t start = 0;
  QWidget* at = target;
  for (;;) {
    const size_t slash = path.find('/', start);
    at = ControlOf(at, path.substr(start, slash == std::string::npos ? std::string::npos : slash - start), why,
                   slash == std::string::npos ? action : std::string());
    if (!at || slash == std::string::npos) return at;
    start = slash + 1;
  }
}

// The modal window that blocks input to the target (the operator cannot reach it), or null.
QWidget* BlockedBy(QWidget* target) {
  // The modal window itself and the widgets inside it are not blocked; any other target is while a
  // modal window is active.
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == target->window() || modal->isAncestorOf(target)) return nullptr;
  return modal;
}

// Why an action on a control that exists was refused.
std::string Refusal(QWidget* control, const Request& r) {
  // Explains a failure after the fact from the state of the control, the simplest cause first. It
  // reads args[0], so the request must have at least the control id; Act checks that before it
  // gets here.
  if (!control->isEnabled()) return "control " + r.args[0] + " is disabled";
  if (!control->isVisible()) return "control " + r.args[0] + " is hidden";
  std::string args;
  for (size_t i = 1; i < r.args.size(); ++i) args += " \"" + r.args[i] + "\"";
  return "control " + r.args[0] + " (" + control->metaObject()->className() + ") does not take " + r.action + args;
}

// Sends a left click at a point in the target's own coordinates. The events are delivered
// directly, so their handlers have run when this returns. A release carries no held buttons, and a
// double click is sent as a full click followed by the double-click event and its release, the
// sequence widgets get from a real mouse.
void Mouse(QWidget* target, QPoint at, bool twice) {
  const QPointF local(at);
  const QPointF global(target->mapToGlobal(at));
  const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent e(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  if (twice) {
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
  }
}

bool ClickIndex(QAbstractItemView* view, const QModelIndex& index, bool twice) {
  if (!index.isValid() || !view->isEnabled()) return false;
  view->setFocus(Qt::OtherFocusReason);
  // Scrolling comes before the rectangle is read, because visualRect gives viewport coordinates
  // that change with the scroll position. An index that still has no area cannot be hit and is
  // refused. The click goes to the viewport, which is the widget that receives the mouse in an
  // item view.
  view->scrollTo(index);
  const QRect rect = view->visualRect(index);
  if (rect.isEmpty()) return false;
  Mouse(view->viewport(), rect.center(), twice);
  return true;
}

// Depth-first walk over an item model: each index with its path of column-0 texts.
void Walk(const QAbstractItemModel* model, const QModelIndex& parent, const QString& path,
          const std::function<bool(const QModelIndex&, const QString&)>& visit) {
  // An item "Pump" under "Plant" is visited with the path "Plant/Pump". A visitor that returns
  // false ends the rows of the current level and keeps the walk from going below that item; the
  // levels above carry on with their next rows.
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    const QString here = path.isEmpty() ? index.data().toString() : path + "/" + index.data().toString();
    if (!visit(index, here)) return;
    Walk(model, index, here, visit);
  }
}

// The full path from the top has to match, letter case aside; "Pump" alone does not find
// "Plant/Pump". The result is an invalid index when nothing matches, which the caller must test.
QModelIndex FindItem(QAbstractItemView* view, const std::string& path) {
  QModelIndex found;
  const QString wanted = ToQString(path);
  Walk(view->model(), view->rootIndex(), {}, [&](const QModelIndex& index, const QString& p) {
    if (p.compare(wanted, Qt::CaseInsensitive) != 0) return true;
    found = index;
    return false;
  });
  return found;
}

// Each level takes the first name off its own copy of the path: for File and Open it finds "File",
// then looks for "Open" among the actions of that menu. The action is returned once no names are
// left. A match that has no submenu while names remain is passed over, and the first one with a
// submenu decides the result.
QAction* FindMenuAction(const QList<QAction*>& actions, QStringList path) {
  if (path.isEmpty()) return nullptr;
  const QString first = path.takeFirst();
  for (QAction* a : actions) {
    if (a->isSeparator() || !SameText(a->text(), FromQString(first))) continue;
    if (path.isEmpty()) return a;
    if (a->menu()) return FindMenuAction(a->menu()->actions(), path);
  }
  return nullptr;
}

QAbstractButton* FindButtonByText(QWidget* target, const std::string& text) {
  for (QAbstractButton* b : target->findChildren<QAbstractButton*>())
    if (b->isVisible() && SameText(b->text(), text)) return b;
  return nullptr;
}

// The message-box answer of a Win32 id (6) or name ("Yes").
QMessageBox::StandardButton StandardOf(const std::string& answer) {
  // A number is looked up as a Win32 id and anything else as a name in lower case. NoButton for an
  // unknown answer lets Act go on to compare the button texts.
  static const std::map<std::string, QMessageBox::StandardButton> kNames = {
      {"ok", QMessageBox::Ok},         {"cancel", QMessageBox::Cancel}, {"abort", QMessageBox::Abort},
      {"retry", QMessageBox::Retry},   {"ignore", QMessageBox::Ignore}, {"yes", QMessageBox::Yes},
      {"no", QMessageBox::No}};
  static const std::map<int, QMessageBox::StandardButton> kIds = {
      {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
      {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
      {IDNO, QMessageBox::No}};
  int id = 0;
  if (ParseInt(answer, &id)) {
    auto it = kIds.find(id);
    return it == kIds.end() ? QMessageBox::NoButton : it->second;
  }
  auto it = kNames.find(FromQString(ToQString(answer).toLower()));
  return it == kNames.end() ? QMessageBox::NoButton : it->second;
}

// The buttons of a box from left to right, as the operator sees them.
std::string ButtonNames(QMessageBox* box) {
  // The list from the box need not follow the layout on the screen, so the buttons are ordered by
  // their x position. This text also goes into the error for a button that was not found, to show
  // the sender the choices.
  QList<QAbstractButton*> buttons = box->buttons();
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
  std::string out;
  for (QAbstractButton* b : buttons) {
    if (!out.empty()) out += "\t";
    out += FromQString(Plain(b->text()));
  }
  return out;
}

// The actions of the driver that still run (opened a modal loop or wait in one), innermost
// last; the user-interface thread's only.
std::vector<std::string>& Running() {
  static std::vector<std::string> running;
  return running;
}

// ---- reads -------------------------------------------------------------------------

std::string ReadWindows() {
  std::string out;
  QWidget* modal = QApplication::activeModalWidget();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowType() == Qt::Desktop || w->windowType() == Qt::ToolTip) continue;
    if (w->windowType() == Qt::Popup && !w->isVisible()) continue;  // a combo box's closed list
    // One line per window with six fields: title, class, visible or hidden, enabled or disabled,
    // "modal", "active". The last two stay empty when they do not apply, but their tabs remain, so
    // a field keeps its place.
    out += Title(w) + "\t" + w->metaObject()->className() + "\t" + (w->isVisible() ? "visible" : "hidden") + "\t" +
           (w->isEnabled() ? "enabled" : "disabled") + "\t" + (w->isModal() ? "modal" : "") + "\t" +
           (w == modal ? "active" : "") + "\n";
  }
  return out;
}

std::string ReadControls(QWidget* target) {
  std::string out;
  for (QWidget* c : target->findChildren<QWidget*>()) {
    const int id = ControlIdOf(c);
    // This id is shared by controls that are not meant to be addressed, so they are left out.
    // Hidden and disabled controls are listed, with 0 in their field.
    if (id == IDC_STATIC) continue;
    std::string text = GetWindowText(c);
    // Line breaks and tabs in a text would break the format of one line per control and five
    // fields between tabs, so they become blanks.
    for (char& ch : text)
      if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    out += std::to_string(id) + "\t" + c->metaObject()->className() + "\t" + (c->isEnabled() ? "1" : "0") + "\t" +
           (c->isVisible() ? "1" : "0") + "\t" + text + "\n";
  }
  return out;
}

bool ReadItems(QWidget* control, std::string* out) {
  auto* view = qobject_cast<QAbstractItemView*>(control);
  if (!view || !view->model()) return false;
  // The current index may lie in any column, while Walk visits column 0 only; it is therefore
  // compared through its sibling in column 0. With no current item nothing is starred.
  const QModelIndex current = view->currentIndex();
  Walk(view->model(), view->rootIndex(), {}, [&](const QModelIndex& index, const QString& path) {
    *out += FromQString(path) + (index == current.siblingAtColumn(0) ? "\t*" : "") + "\n";
    return true;
  });
  return true;
}

bool ReadCells(QWidget* control, std::string* out) {
  auto* view = qobject_cast<QAbstractItemView*>(control);
  if (!view || !view->model()) return false;
  const QAbstractItemModel* m = view->model();
  const QModelIndex root = view->rootIndex();
  // Reads the rows directly under the root index, children of those rows not included. Cells are
  // parted by tabs and rows by line breaks, which is why both are replaced inside a cell.
  for (int row = 0; row < m->rowCount(root); ++row) {
    for (int col = 0; col < m->columnCount(root); ++col) {
      if (col) *out += "\t";
      QString cell = m->index(row, col, root).data().toString();
      cell.replace('\n', ' ').replace('\t', ' ');
      *out += FromQString(cell);
    }
    *out += "\n";
  }
  return true;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// ---- actions -----------------------------------------------------------------------

// Runs an action; returns false with the reason in *why.
bool Act(QWidget* target, const Request& r, std::string* why) {
  // The actions on the window itself (close, menu, button, tab, answer) come first and return on
  // their own. The others name a control in args[0]; they share the lookup further down and leave
  // their outcome in ok.
  const std::string& a = r.action;
  // The count includes the control id: "type" needs 2, the id and the text. Each branch must call
  // this before it reads an argument.
  const auto need = [&](size_t n) {
    if (r.args.size() >= n) return true;
    *why = a + " needs " + std::to_string(n) + " argument(s)";
    return false;
  };
  if (a == "close") {
    // The result of close() is not looked at, so the reply tells that the close was asked for, not
    // that the window went.
    target->close();
    return true;
  }
  if (a == "menu") {
    if (!need(1)) return false;
    QList<QAction*> actions;
    if (auto* menu = qobject_cast<QMenu*>(target)) {
      actions = menu->actions();
    } else {
      // The search also reaches windows that are children of the target, such as its dialogs; the
      // comparison keeps only the menu bars of the target's own window.
      for (QMenuBar* bar : target->findChildren<QMenuBar*>())
        if (bar->window() == target->window()) actions += bar->actions();
    }
    QAction* action = FindMenuAction(actions, ToQString(r.args[0]).split('/'));
    // The comma form used from here on stores the reason in *why and then returns false.
    if (!action) return *why = "no menu item \"" + r.args[0] + "\" in " + Describe(target), false;
    if (!action->isEnabled()) return *why = "the menu item \"" + r.args[0] + "\" is disabled", false;
    // The pop-up is closed before the command runs: trigger() returns only when the handlers are
    // through, and a dialog they open would otherwise run with the menu still up.
    if (auto* menu = qobject_cast<QMenu*>(target)) menu->close();
    action->trigger();
    return true;
  }
  if (a == "button") {
    if (!need(1)) return false;
    QAbstractButton* b = FindButtonByText(target, r.args[0]);
    if (!b) return *why = "no button \"" + r.args[0] + "\" in " + Describe(target), false;
    if (!b->isEnabled()) return *why = "the button \"" + r.args[0] + "\" is disabled", false;
    b->click();
    return true;
  }
  if (a == "tab") {
    if (!need(1)) return false;
    for (QTabBar* bar : target->findChildren<QTabBar*>()) {
      if (!bar->isVisible()) continue;
      for (int i = 0; i < bar->count(); ++i) {
        if (!SameText(bar->tabText(i), r.args[0])) continue;
        if (!bar->isTabEnabled(i)) return *why = "the tab \"" + r.args[0] + "\" is disabled", false;
        // The tab is clicked with the mouse instead of being set as current, so the bar goes
        // through the same handling as for the operator.
        Mouse(bar, bar->tabRect(i).center(), false);
        return true;
      }
    }
    return *why = "no tab \"" + r.args[0] + "\" in " + Describe(target), false;
  }
  if (a == "answer") {
    if (!need(1)) return false;
    auto* box = qobject_cast<QMessageBox*>(target);
    if (!box) return *why = Describe(target) + " is no message box", false;
    // A standard button is looked up by its id or English name first; the text comparison then
    // reaches buttons with a text of their own or in another language.
    QAbstractButton* b = box->button(StandardOf(r.args[0]));
    if (!b) b = FindButtonByText(box, r.args[0]);
    if (!b) return *why = "the message box has no button \"" + r.args[0] + "\" (" + ButtonNames(box) + ")", false;
    b->click();
    return true;
  }
  if (!need(1)) return false;
  QWidget* control = ControlPath(target, r.args[0], why, a);
  if (!control) return false;
  if (!control->isVisible()) return *why = "control " + r.args[0] + " is hidden", false;
  const int id = ControlIdOf(control);
  // The driver functions take a parent and an id, not the control. They get the direct parent of
  // the control found here, so that the lookup starts at its panel and not at the whole window,
  // where the id may occur twice.
  QWidget* scope = control->parentWidget() ? control->parentWidget() : target;
  bool ok = false;
  int n = 0;
  if (a == "type") {
    if (!need(2)) return false;
    // Each branch tests that its control can be edited as well as its type, so a disabled or
    // read-only one falls through to driver::Type at the end of the chain.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable() && combo->isEnabled()) {
      combo->setFocus(Qt::OtherFocusReason);
      combo->setEditText(ToQString(r.args[1]));
      ok = true;
    } else if (auto* text = qobject_cast<QTextEdit*>(control); text && text->isEnabled() && !text->isReadOnly()) {
      text->setFocus(Qt::OtherFocusReason);
      text->setPlainText(ToQString(r.args[1]));
      ok = true;
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control); plain && plain->isEnabled() && !plain->isReadOnly()) {
      plain->setFocus(Qt::OtherFocusReason);
      plain->setPlainText(ToQString(r.args[1]));
      ok = true;
    } else if (auto* picker = qobject_cast<QDateTimeEdit*>(control);
               picker && picker->isEnabled() && !picker->isReadOnly()) {
      // a time (or date) typed in the picker's own format, as the operator types it over
      // its fields; a text the format does not read is refused
      const QString format = picker->displayFormat();
      const QString typed = ToQString(r.args[1]);
      picker->setFocus(Qt::OtherFocusReason);
      // A format with a date part is read as a date and time together; one with the time only goes
      // through setTime and leaves the picker's date alone. With the format "HH:mm", "07:30" is
      // set and "7.30" is refused.
      if (picker->displayedSections() & QDateTimeEdit::DateSections_Mask) {
        const QDateTime at = QDateTime::fromString(typed, format);
        if (at.isValid()) picker->setDateTime(at);
        ok = at.isValid();
      } else {
        const QTime at = QTime::fromString(typed, format);
        if (at.isValid()) picker->setTime(at);
        ok = at.isValid();
      }
      if (!ok) return *why = "\"" + r.args[1] + "\" is no time of the format " + FromQString(format), false;
    } else {
      ok = driver::Type(scope, id, r.args[1]);
    }
  } else if (a == "keys") {
    if (!need(2)) return false;
    ok = driver::TypeKeys(scope, id, r.args[1]);
  } else if (a == "choose" || a == "choosetext") {
    if (!need(2)) return false;
    auto* combo = qobject_cast<QComboBox*>(control);
    // This matches the whole entry without regard to case and gives -1 when there is none, which
    // is reported after the branches below.
    if (combo && a == "choosetext") n = combo->findText(ToQString(r.args[1]), Qt::MatchFixedString);
    else if (!ParseInt(r.args[1], &n)) return *why = "\"" + r.args[1] + "\" is no index", false;
    if (combo && dynamic_cast<ComboBox*>(combo)) {
      ok = driver::Choose(scope, id, n);
    } else if (combo && combo->isEnabled() && n >= 0 && n < combo->count()) {
      combo->setFocus(Qt::OtherFocusReason);
      combo->setCurrentIndex(n);
      // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
      // emitted here for handlers that listen to it. The index is set first, so they see the new
      // entry.
      emit combo->activated(n);
      ok = true;
    }
    if (combo && n < 0) return *why = "combo box " + r.args[0] + " has no entry \"" + r.args[1] + "\"", false;
  } else if (a == "click") {
    ok = driver::Click(scope, id);
  } else if (a == "check") {
    if (!need(2)) return false;
    auto* b = qobject_cast<QAbstractButton*>(control);
    if (b && b->isCheckable() && b->isEnabled()) {
      // "0" means unchecked and any other text checked. The button is clicked only if its state
      // differs, then the state is read again: a checked radio button of an exclusive group stays
      // checked when clicked, so asking it for "0" is refused.
      if (b->isChecked() != (r.args[1] != "0")) b->click();
      ok = b->isChecked() == (r.args[1] != "0");
    }
  } else if (a == "select" || a == "dblclick" || a == "selecttext" || a == "dblclicktext") {
    if (!need(2)) return false;
    // The name is split into its two choices: "dblclicktext" begins with "dbl" and ends in "text",
    // so it double-clicks a line found by its text, while "select" clicks a line given by its
    // index.
    const bool twice = a.rfind("dbl", 0) == 0;
    const bool byText = a.size() > 4 && a.compare(a.size() - 4, 4, "text") == 0;
    auto* list = qobject_cast<QListWidget*>(control);
    if (byText) {
      // The loop ends at the first line that matches. For a view that is not a QListWidget n stays
      // -1, so a search by text finds no line there.
      n = -1;
      if (list)
        for (int i = 0; i < list->count() && n < 0; ++i)
          if (SameText(list->item(i)->text(), r.args[1])) n = i;
      if (n < 0) return *why = "list " + r.args[0] + " has no line \"" + r.args[1] + "\"", false;
    } else if (!ParseInt(r.args[1], &n)) {
      return *why = "\"" + r.args[1] + "\" is no index", false;
    }
    // The kit's own list box goes through the driver functions; any other item view gets a mouse
    // click on column 0 of row n under its root.
    if (dynamic_cast<ListBox*>(control)) {
      ok = twice ? driver::DoubleClickLine(scope, id, n) : driver::SelectLine(scope, id, n);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->model()) {
      ok = ClickIndex(view, view->model()->index(n, 0, view->rootIndex()), twice);
    }
  } else if (a == "item" || a == "dblitem") {
    if (!need(2)) return false;
    auto* view = qobject_cast<QAbstractItemView*>(control);
    if (view && view->model()) {
      const QModelIndex index = FindItem(view, r.args[1]);
      if (!index.isValid()) return *why = "view " + r.args[0] + " has no item \"" + r.args[1] + "\"", false;
      ok = ClickIndex(view, index, a == "dblitem");
    }
  } else if (a == "cell" || a == "dblcell") {
    if (!need(3)) return false;
    int row = 0, column = 0;
    if (!ParseInt(r.args[1], &row) || !ParseInt(r.args[2], &column)) return *why = "row and column are numbers", false;
    auto* view = qobject_cast<QAbstractItemView*>(control);
    // A single click in a table goes through driver::ClickCell; a double click, or a cell of
    // another kind of view, is clicked by its index.
    if (a == "cell" && dynamic_cast<QTableView*>(control)) ok = driver::ClickCell(scope, id, row, column);
    else if (view && view->model()) ok = ClickIndex(view, view->model()->index(row, column, view->rootIndex()), a == "dblcell");
  } else if (a == "key") {
    if (!need(2)) return false;
    const QKeySequence seq = QKeySequence::fromString(ToQString(r.args[1]));
    if (seq.isEmpty()) return *why = "\"" + r.args[1] + "\" is no key", false;
    if (control->isEnabled()) {
      // Only the first combination of a sequence is sent: "Ctrl+K, Ctrl+C" sends Ctrl+K.
      const QKeyCombination k = seq[0];
      QWidget* to = control;
      // The key goes to the focus widget when that lies inside the control, as with an editor open
      // in a grid, and to the control itself otherwise.
      if (QWidget* focus = QApplication::focusWidget(); focus && (focus == control || control->isAncestorOf(focus)))
        to = focus;
      // The events hold the key and its modifiers but no text, so a letter sent this way is not
      // inserted by an edit field, which takes its input from the event's text.
      QKeyEvent press(QEvent::KeyPress, k.key(), k.keyboardModifiers());
      QApplication::sendEvent(to, &press);
      QKeyEvent release(QEvent::KeyRelease, k.key(), k.keyboardModifiers());
      QApplication::sendEvent(to, &release);
      ok = true;
    }
  } else if (a == "slide") {
    if (!need(2)) return false;
    if (!ParseInt(r.args[1], &n)) return *why = "\"" + r.args[1] + "\" is no position", false;
    ok = driver::Slide(scope, id, n);
  } else {
    return *why = "unknown action \"" + a + "\"", false;
  }
  // Reached by the branches that did not give a reason of their own; this derives one from the
  // control.
  if (!ok) *why = Refusal(control, r);
  return ok;
}

// The reads; false when the action is none.
bool Read(QWidget* target, const Request& r, std::string* out, bool* done) {
  // The return value tells whether the action is a read at all, *done whether the read succeeded.
  // A failed read thus returns true with *done false and the reason in *out, and the caller must
  // not go on to Act with it.
  const std::string& a = r.action;
  *done = true;
  if (a == "title") return *out = Title(target), true;

  if (a == "controls") return *out = ReadControls(target), true;
  if (a == "tabs") {
    for (QTabBar* bar : target->findChildren<QTabBar*>()) {
      if (!bar->isVisible()) continue;
      for (int i = 0; i < bar->count(); ++i)
        *out += FromQString(Plain(bar->tabText(i))) + (i == bar->currentIndex() ? "\t*" : "") + "\n";
    }
    return true;
  }
  if (a == "box") {
    auto* box = qobject_cast<QMessageBox*>(target);
    if (!box) return *done = false, *out = Describe(target) + " is no message box", true;
    *out = Title(box) + "\n" + FromQString(box->text()) + "\n" + ButtonNames(box) + "\n";
    return true;
  }
  // A new read of a control has to be added to this list as well as to the chain below, whose last
  // branch treats whatever is left as "state". Names not in the list are left to Act.
  if (a != "text" && a != "lines" && a != "entries" && a != "cells" && a != "items" && a != "state") return false;
  if (r.args.empty()) return *done = false, *out = a + " needs a control id", true;
  std::string why;
  QWidget* control = ControlPath(target, r.args[0], &why, a);
  if (!control) return *done = false, *out = why, true;
  const int id = ControlIdOf(control);
  QWidget* scope = control->parentWidget() ? control->parentWidget() : target;
  if (a == "text") {
    // A tab bar gives the text of its current tab. A control with the shared static id is read
    // directly, since looking that id up again could end at another label.
    if (auto* bar = qobject_cast<QTabBar*>(control)) *out = FromQString(Plain(bar->tabText(bar->currentIndex())));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) *out = FromQString(plain->toPlainText());
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) *out = FromQString(spin->text());
    else if (id == IDC_STATIC) *out = GetWindowText(control);
    else *out = driver::Text(scope, id);
  } else if (a == "lines") {
    if (dynamic_cast<ListBox*>(control)) {
      *out = JoinLines(driver::Lines(scope, id));
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
      for (int i = 0; i < list->count(); ++i) *out += FromQString(list->item(i)->text()) + "\n";
    } else {
      return *done = false, *out = "control " + r.args[0] + " is no list", true;
    }
  } else if (a == "entries") {
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo) return *done = false, *out = "control " + r.args[0] + " is no combo box", true;
    for (int i = 0; i < combo->count(); ++i) *out += FromQString(combo->itemText(i)) + "\n";
  } else if (a == "cells") {
    if (!ReadCells(control, out)) return *done = false, *out = "control " + r.args[0] + " is no grid", true;
  } else if (a == "items") {
    if (!ReadItems(control, out)) return *done = false, *out = "control " + r.args[0] + " is no item view", true;
  } else {  // state
    // Three fields between tabs; the last is empty for a control that cannot be checked. Unlike
    // the actions, the reads accept a hidden control, so this can report "hidden".
    auto* b = qobject_cast<QAbstractButton*>(control);
    *out = std::string(control->isEnabled() ? "enabled" : "disabled") + "\t" +
           (control->isVisible() ? "visible" : "hidden") + "\t" +
           (b && b->isCheckable() ? (b->isChecked() ? "checked" : "unchecked") : "") + "\n";
  }
  return true;
}

}  // namespace

LRESULT ServeDriveRequest(QWidget* own, const Message& message) {
  // The reply is taken at the start and copied into the timers below, which may run after this
  // function has returned or while an action is still inside it.
  const SentReply reply = CurrentReply();
  const auto answer = [&](bool done, const std::string& text) -> LRESULT {
    reply.Reply(done ? 1 : 0, text);
    return done ? 1 : 0;
  };
  const std::optional<Request> r = drive::Decode(message.data);
  if (!r) return answer(false, "malformed request (lines: target, action, arguments)");
  // The list of windows needs no target and is answered before one is looked up, so it works even
  // when the receiving window has gone.
  if (r->action == "windows") return answer(true, ReadWindows());
  if (r->action == "busy") {
    // answered after the loop has gone round twice: what the program had queued when the
    // request came (its own zero timers and posted events) has run by then
    reply.Defer();
    // The timers belong to the application and not to the window, so the answer comes even if the
    // window is destroyed meanwhile. The stack is read at the end of the wait: an action then
    // still in a modal loop gives a "running:" line, the outermost first.
    QTimer::singleShot(0, qApp, [reply] {
      QTimer::singleShot(0, qApp, [reply] {
        std::string text;
        for (const std::string& action : Running()) text += "running: " + action + "\n";
        reply.Reply(1, text.empty() ? "idle" : text);
      });
    });
    return 1;
  }
  std::string why;
  QWidget* target = FindTarget(own, r->target, &why);
  if (!target) return answer(false, why);
  std::string text;
  bool done = false;
  // Reads come before the modal check, so a window behind a message box can still be read.
  if (Read(target, *r, &text, &done)) return answer(done, text);

  if (QWidget* modal = BlockedBy(target))
    return answer(false, "the modal window \"" + Title(modal) + "\" blocks " + Describe(target));
  // An action may open a modal loop (a message box, a dialog, a wait): the sender gets
  // its answer as soon as that loop runs.
  auto* guard = new QObject;
  // The timer fires only if an event loop runs inside Act. An action that returns at once deletes
  // the guard first, which cancels the timer, and the sender gets "done" or the reason; one that
  // opens a message box lets the timer fire in the box's loop and the sender gets "running".
  QTimer::singleShot(0, guard, [reply] { reply.Reply(1, "running"); });
  std::string what = r->action;
  for (const std::string& arg : r->args) what += " " + arg;
  // The entry is put together before the action runs, because the target may no longer exist
  // afterwards. Requests served in a nested loop push and pop their own entries before that loop
  // returns, so pop_back below removes this one.
  Running().push_back(what + " (" + Describe(target) + ")");
  done = Act(target, *r, &why);
  Running().pop_back();
  delete guard;
  return answer(done, done ? "done" : why);
}

}  // namespace vyd::platform
