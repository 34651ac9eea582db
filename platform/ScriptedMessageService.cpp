/*
 * Stands in for the real message boxes by recording each request and answering it from a queue
 * filled beforehand. Answer appends button codes, Show takes them from the front, and the readers
 * return copies. One mutex covers queue, record and counter, so a test may script or inspect while
 * another thread raises boxes.
 */
#include "platform/ScriptedMessageService.h"

namespace vyd::platform {

ScriptedMessageService::ScriptedMessageService() {
  previous_ = &CurrentMessageService();
  SetMessageService(this);
}

ScriptedMessageService::~ScriptedMessageService() {
  // Gives way only while it is still the current service; one installed later stays in place.
  if (&CurrentMessageService() == this) SetMessageService(previous_);
}

void ScriptedMessageService::Answer(int button) {
  std::lock_guard<std::mutex> g(mutex_);
  answers_.push_back(button);
}

void ScriptedMessageService::Answer(std::initializer_list<int> buttons) {
  std::lock_guard<std::mutex> g(mutex_);
  answers_.insert(answers_.end(), buttons.begin(), buttons.end());
}

int ScriptedMessageService::Show(const MessageBoxRequest& request) {
  std::lock_guard<std::mutex> g(mutex_);
  shown_.push_back(request);
  // The request is already recorded here, so an unscripted box appears in Shown as well as in the
  // count.
  if (answers_.empty()) {
    ++unanswered_;
    return DefaultButtonOf(request.type);
  }
  int a = answers_.front();
  answers_.pop_front();
  return a;
}

std::vector<MessageBoxRequest> ScriptedMessageService::Shown() const {
  std::lock_guard<std::mutex> g(mutex_);
  return shown_;
}

std::vector<std::string> ScriptedMessageService::Texts() const {
  std::lock_guard<std::mutex> g(mutex_);
  std::vector<std::string> out;
  for (const auto& r : shown_) out.push_back(r.text);
  return out;
}

size_t ScriptedMessageService::Unanswered() const {
  std::lock_guard<std::mutex> g(mutex_);
  return unanswered_;
}

size_t ScriptedMessageService::AnswersLeft() const {
  std::lock_guard<std::mutex> g(mutex_);
  return answers_.size();
}

void ScriptedMessageService::Clear() {
  std::lock_guard<std::mutex> g(mutex_);
  answers_.clear();
  shown_.clear();
  unanswered_ = 0;
}

}  // namespace vyd::platform
