/*
 * Routes message boxes to the service in place. MessageBox packs its arguments into a request for
 * CurrentMessageService, while AfxMessageBox first tries an installed handler and otherwise calls
 * MessageBox with the application title. The service pointer is atomic and not owned; the title
 * and the handler each have their own mutex. ButtonsOf is the table from which the default and
 * close answers are worked out.
 */
#include "platform/MessageService.h"

#include <atomic>
#include <mutex>

#include "platform/LoggingMessageService.h"

namespace vyd::platform {
namespace {

std::atomic<MessageService*> g_service{nullptr};

struct Title {
  std::mutex mutex;
  std::string text;
};
Title& AppTitle() {
  // Never deleted, so the title can still be read while static objects are destroyed at exit.
  static auto* t = new Title;
  return *t;
}

struct AfxBoxHandler {
  std::mutex mutex;
  AfxMessageBoxHandler handler;
};
AfxBoxHandler& AfxHandler() {
  static auto* h = new AfxBoxHandler;
  return *h;
}

}  // namespace

std::vector<int> ButtonsOf(uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int DefaultButtonOf(uint32_t type) {
  std::vector<int> buttons = ButtonsOf(type);
  // The default button's index sits in bits 8 to 11: MB_YESNO with MB_DEFBUTTON2 gives index 1, so
  // IDNO. An index past the last button falls back to the first.
  size_t index = (type & MB_DEFMASK) >> 8;
  if (index >= buttons.size()) index = 0;
  return buttons[index];
}

int CloseAnswerOf(uint32_t type) {
  std::vector<int> buttons = ButtonsOf(type);
  for (int b : buttons)
    if (b == IDCANCEL) return IDCANCEL;
  if (buttons.size() == 1) return buttons[0];
  return 0;
}

const char* ButtonName(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

void SetMessageService(MessageService* service) { g_service.store(service); }

MessageService& CurrentMessageService() {
  static LoggingMessageService fallback;
  MessageService* s = g_service.load();
  return s ? *s : fallback;
}

void SetApplicationTitle(std::string_view title) {
  std::lock_guard<std::mutex> g(AppTitle().mutex);
  AppTitle().text = std::string(title);
}

std::string ApplicationTitle() {
  std::lock_guard<std::mutex> g(AppTitle().mutex);
  return AppTitle().text;
}

int MessageBox(std::string_view text, std::string_view caption, uint32_t type) {
  MessageBoxRequest r;
  r.text = std::string(text);
  r.caption = std::string(caption);
  r.type = type;
  return CurrentMessageService().Show(r);
}

int AfxMessageBox(std::string_view text, uint32_t type, uint32_t helpId) {
  AfxMessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> g(AfxHandler().mutex);
    // Copied here and called without the lock, so the handler may itself call AfxMessageBox or
    // replace the handler without a deadlock.
    handler = AfxHandler().handler;
  }
  if (handler) return handler(text, type, helpId);
  return MessageBox(text, ApplicationTitle(), type);
}

void SetAfxMessageBoxHandler(AfxMessageBoxHandler handler) {
  std::lock_guard<std::mutex> g(AfxHandler().mutex);
  AfxHandler().handler = std::move(handler);
}

// Makes one pass over the text, so a %n inside an argument is not replaced in turn. Only one digit
// counts: %12 is argument 1 followed by a 2.
std::string FormatString(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      size_t n = static_cast<size_t>(text[i + 1] - '1');
      if (n < args.size()) {
        out += *(args.begin() + n);
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace vyd::platform
