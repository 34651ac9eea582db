/*
 * Gives controls periodic timers by id, either on Qt timers or on a timeline whose time moves when
 * Advance is called. MakeTimerHost asks the factory if one is set and makes a Qt host otherwise,
 * so Install has to run before the controls that should follow the timeline are made. A timeline's
 * hosts hold no timers themselves: they pass calls on to it, and it keeps one entry per host and
 * id.
 */
#include "mainprogram/ui/controls/TimerHost.h"

#include <QTimer>

#include <algorithm>

#include "platform/Clock.h"

namespace vyd::mainprogram {
namespace {

TimerHostFactory& TheFactory() {
  static TimerHostFactory f;
  return f;
}

class QtTimerHost final : public ITimerHost {
 public:
  void SetTimer(platform::UINT_PTR id, uint32_t elapseMs, std::function<void()> tick) override {
    std::unique_ptr<QTimer>& t = timers_[id];
    if (!t) t = std::make_unique<QTimer>();
    t->stop();
    // Setting an id again reuses its timer; without the disconnect the former handler would be
    // called as well.
    QObject::disconnect(t.get(), nullptr, nullptr, nullptr);
    // a copy per tick: the handler may set or kill this very timer
    QObject::connect(t.get(), &QTimer::timeout, t.get(), [tick] {
      std::function<void()> f = tick;
      f();
    });
    t->start(static_cast<int>(elapseMs));
  }
  bool KillTimer(platform::UINT_PTR id) override {
    auto it = timers_.find(id);
    if (it == timers_.end() || !it->second->isActive()) return false;
    it->second->stop();
    return true;
  }
  std::optional<uint32_t> Period(platform::UINT_PTR id) const override {
    auto it = timers_.find(id);
    if (it == timers_.end() || !it->second->isActive()) return std::nullopt;
    return static_cast<uint32_t>(it->second->interval());
  }

 private:
  std::map<platform::UINT_PTR, std::unique_ptr<QTimer>> timers_;
};

}  // namespace

std::unique_ptr<ITimerHost> MakeQtTimerHost() { return std::make_unique<QtTimerHost>(); }

std::unique_ptr<ITimerHost> MakeTimerHost() {
  if (TheFactory()) return TheFactory()();
  return MakeQtTimerHost();
}

void SetTimerHostFactory(TimerHostFactory factory) { TheFactory() = std::move(factory); }

class TimerTimeline::Host final : public ITimerHost {
 public:
  explicit Host(TimerTimeline* timeline) : timeline_(timeline) {}
  ~Host() override {
    // Entries refer to their host by raw pointer, so they have to go when it does.
    if (timeline_) timeline_->Forget(this);
  }
  void SetTimer(platform::UINT_PTR id, uint32_t elapseMs, std::function<void()> tick) override {
    if (timeline_) timeline_->Set(this, id, elapseMs, std::move(tick));
  }
  bool KillTimer(platform::UINT_PTR id) override { return timeline_ && timeline_->Kill(this, id); }
  std::optional<uint32_t> Period(platform::UINT_PTR id) const override {
    if (!timeline_) return std::nullopt;
    return timeline_->PeriodOf(this, id);
  }
  TimerTimeline* timeline_;
};

TimerTimeline::~TimerTimeline() {
  if (installed_) SetTimerHostFactory({});
  for (Entry& e : entries_) e.host->timeline_ = nullptr;
}

void TimerTimeline::Install() {
  installed_ = true;
  SetTimerHostFactory([this] { return MakeHost(); });
}

std::unique_ptr<ITimerHost> TimerTimeline::MakeHost() { return std::make_unique<Host>(this); }

void TimerTimeline::Set(Host* host, platform::UINT_PTR id, uint32_t ms, std::function<void()> tick) {
  Kill(host, id);
  // The period is at least 1 ms, because 0 would leave due unchanged and keep Advance looping.
  // order_ decides between entries due at the same time.
  entries_.push_back({host, id, std::max<uint32_t>(ms, 1), now_ + std::max<uint32_t>(ms, 1), order_++, std::move(tick)});
}

bool TimerTimeline::Kill(Host* host, platform::UINT_PTR id) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.host == host && e.id == id; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

std::optional<uint32_t> TimerTimeline::PeriodOf(const Host* host, platform::UINT_PTR id) const {
  for (const Entry& e : entries_)
    if (e.host == host && e.id == id) return e.period;
  return std::nullopt;
}

void TimerTimeline::Forget(Host* host) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.host == host; }),
                 entries_.end());
}

void TimerTimeline::Advance(uint32_t ms) {
  const uint64_t end = now_ + ms;
  for (;;) {
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      // An entry due exactly at end still fires. Timers of 300 and 700 ms, advanced by 1000 from
      // 0, tick at 300, 600, 700 and 900.
      if (it->due > end) continue;
      if (next == entries_.end() || it->due < next->due || (it->due == next->due && it->order < next->order))
        next = it;
    }
    if (next == entries_.end()) break;
    // The clock moves before the tick, so a handler reading it gets the time its timer was due.
    if (clock_ && next->due > now_) clock_->Advance(static_cast<uint32_t>(next->due - now_));
    now_ = next->due;
    // Rescheduled before the tick, and next is not used after it, because a handler that sets or
    // kills timers can invalidate the iterator. The search then starts afresh: a 100 ms timer set
    // by a tick at 300 fires at 400 in the same call if end allows.
    next->due += next->period;
    next->order = order_++;
    std::function<void()> tick = next->tick;  // the tick may kill or set timers
    tick();
  }
  if (clock_ && end > now_) clock_->Advance(static_cast<uint32_t>(end - now_));
  now_ = end;
}

}  // namespace vyd::mainprogram
