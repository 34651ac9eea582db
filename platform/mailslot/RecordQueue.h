#pragma once
// The receive queue of a mailslot channel: the records that arrived and wait to be taken,
// oldest first, at most `limit` of them. It takes what arrives whole or not at all:
//
//   - Records (transport frames, lines of a FIG file): the records of one message are
//     taken all together, or all refused when the queue has no room for every one.
//   - Envelopes (a command channel: every line of an envelope is a record, and a long
//     envelope travels in several messages): an envelope ends with the record that
//     holds the end mark. The records of an envelope whose end has not come yet wait
//     aside, outside the queue; with its end the envelope goes into the queue whole, or
//     is refused whole when the queue has no room for all of it. The queue therefore only
//     ever holds whole envelopes, and a reader that takes records up to the end mark never
//     gets the head of an envelope without its tail, nor a head joined to the next one.
//     An envelope whose end never comes is dropped when the next one begins (a record that
//     is the begin mark, while the one aside has had its own) or once it has more records
//     than the queue could ever hold; in the second case its records that follow are
//     dropped up to its end.
//
// What is refused or dropped is logged by spells, not per message: one line when a spell
// begins, one with the number when the queue takes again (platform/QueueBoundLog.h). A
// peer that floods the channel thus writes two lines, however long it floods.
//
// No lock of its own: the owner calls it under its lock (or from one thread only).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/QueueBoundLog.h"

namespace vyd::platform {

// How an envelope of the channel begins and ends: a record that is the begin mark (blanks,
// tabs and carriage returns around it aside), and a record that holds the end mark.
struct EnvelopeMarks {
  std::string_view begin;
  std::string_view end;
};

class RecordQueue {
 public:
  // what: how the log names the queue ("the command channel's receive queue").
  // envelopes: none for whole records, else the marks of the channel's envelopes.
  RecordQueue(std::string what, size_t limit, std::optional<EnvelopeMarks> envelopes = std::nullopt);

  // The records of one message (with the messages that continue it).
  void Take(std::vector<std::string> records);
  // The oldest record; false (and the text emptied) when none waits.
  bool Pop(std::string* record);
  // Drops everything, what waits aside as well.
  void Clear();

  size_t Size() const { return queue_.size(); }
  size_t Limit() const { return limit_; }
  // The records of an envelope that waits for its end.
  size_t Aside() const { return aside_.size(); }
  // Records refused at the bound, over the queue's life.
  uint64_t Refused() const { return refusals_.TotalRefused(); }
  // Envelopes dropped without their end (or longer than the queue), over the queue's life.
  uint64_t Dropped() const { return droppedTotal_; }

 private:
  bool IsBegin(std::string_view record) const;
  bool IsEnd(std::string_view record) const;
  // Takes the records whole or refuses them whole.
  void Offer(std::vector<std::string>& records);
  void DropAside(const char* why);
  void TookWhole();

  std::string what_;
  size_t limit_;
  std::optional<EnvelopeMarks> marks_;
  std::deque<std::string> queue_;
  QueueBoundLog refusals_;
  // The envelope that waits for its end; whether it has had its begin mark.
  std::vector<std::string> aside_;
  bool asideBegun_ = false;
  // The records of an envelope too long for the queue are dropped up to its end.
  bool dropping_ = false;
  uint64_t dropped_ = 0;  // in the present spell
  uint64_t droppedTotal_ = 0;
};

}  // namespace vyd::platform
