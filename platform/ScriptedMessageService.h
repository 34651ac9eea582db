#pragma once
// The message service of tests: the answers are given in advance, in the order the boxes
// will come, and every box is recorded. A box without an answer left is answered with its
// default button and counted as unanswered.
#include <deque>
#include <mutex>
#include <vector>

#include "platform/MessageService.h"

namespace vyd::platform {

class ScriptedMessageService : public MessageService {
 public:
  // Puts itself in place as the process's service, and the earlier one back at the end.
  ScriptedMessageService();
  ~ScriptedMessageService() override;

  void Answer(int button);
  void Answer(std::initializer_list<int> buttons);

  int Show(const MessageBoxRequest& request) override;

  std::vector<MessageBoxRequest> Shown() const;
  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const;
  size_t Unanswered() const;
  size_t AnswersLeft() const;
  void Clear();

 private:
  MessageService* previous_ = nullptr;
  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::vector<MessageBoxRequest> shown_;
  size_t unanswered_ = 0;
};

}  // namespace vyd::platform
