/*
 * Gathers arriving records into a bounded queue so that a reader sees whole groups only. Take
 * either hands a message straight to Offer or, when the channel has marks, collects records in
 * aside_ until an end mark comes. Offer is the one way into queue_, and Pop takes from its front.
 * The flags asideBegun_ and dropping_ carry the state of an unfinished envelope from one Take to
 * the next.
 */
#include "platform/mailslot/RecordQueue.h"

#include <utility>

#include "platform/Log.h"

namespace vyd::platform {

RecordQueue::RecordQueue(std::string what, size_t limit, std::optional<EnvelopeMarks> envelopes)
    : what_(std::move(what)), limit_(limit), marks_(envelopes), refusals_(what_) {}

bool RecordQueue::IsBegin(std::string_view record) const {
  const size_t first = record.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return false;
  const size_t last = record.find_last_not_of(" \t\r");
  return record.substr(first, last - first + 1) == marks_->begin;
}

bool RecordQueue::IsEnd(std::string_view record) const { return record.find(marks_->end) != std::string_view::npos; }

void RecordQueue::Take(std::vector<std::string> records) {
  if (records.empty()) return;
  if (!marks_) {
    Offer(records);
    return;
  }
  for (std::string& record : records) {
    const bool begins = IsBegin(record);
    if (dropping_) {
      // the rest of an envelope that was too long, up to its end or the next envelope
      if (!begins) {
        if (IsEnd(record)) dropping_ = false;
        continue;
      }
      dropping_ = false;
    }
    if (begins && asideBegun_) DropAside("ended without its end record");
    // Must be worked out before the move below, which leaves record without its text.
    const bool ends = IsEnd(record);
    aside_.push_back(std::move(record));
    if (begins) asideBegun_ = true;
    if (ends) {
      Offer(aside_);
      aside_.clear();
      asideBegun_ = false;
    } else if (aside_.size() >= limit_) {
      // With a limit of 4, a fourth record without an end mark gives up the envelope, as it would
      // need at least five places.
      DropAside("has more records than the queue holds");
      dropping_ = true;
    }
  }
}

void RecordQueue::Offer(std::vector<std::string>& records) {
  // All or nothing: with a limit of 100 and 98 waiting, two records go in but three are refused
  // together.
  if (queue_.size() + records.size() > limit_) {
    refusals_.RefusedWhole(records.size(), queue_.size(), limit_);
    return;
  }
  refusals_.Accepted();
  for (std::string& r : records) queue_.push_back(std::move(r));
  if (marks_) TookWhole();
}

void RecordQueue::DropAside(const char* why) {
  // Only the first drop of a spell logs; TookWhole sets dropped_ back to 0.
  if (dropped_++ == 0)
    LogF(LogLevel::Warning,
         "%s: an envelope of %zu records %s and is dropped; such envelopes are counted until a whole one comes",
         what_.c_str(), aside_.size(), why);
  ++droppedTotal_;
  aside_.clear();
  asideBegun_ = false;
}

void RecordQueue::TookWhole() {
  if (dropped_ == 0) return;
  LogF(LogLevel::Warning, "%s takes whole envelopes again; %llu were dropped before", what_.c_str(),
       static_cast<unsigned long long>(dropped_));
  dropped_ = 0;
}

bool RecordQueue::Pop(std::string* record) {
  if (queue_.empty()) {
    if (record) record->clear();
    return false;
  }
  if (record) *record = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void RecordQueue::Clear() {
  queue_.clear();
  aside_.clear();
  asideBegun_ = false;
  dropping_ = false;
}

}  // namespace vyd::platform
