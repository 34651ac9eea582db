/*
 * Keeps a device's audio boards by value and its slave units as owned CKorva objects, and looks
 * both up first by position, then by address. Replies pass through Dispatch to the board that byte
 * 6 selects, while SetSender and the resize calls connect boards and units to the device. Because
 * the boards live in a vector, resizing can leave pointers from Find dangling, so look a board up
 * again afterwards.
 */
#include "download/AudioBoardList.h"

#include "download/Korva.h"
#include "download/Reply.h"

namespace vyd::download {

IMPLEMENT_RUNTIME_CLASS(CAudioBoardList, 1)

CAudioBoardList::CAudioBoardList() = default;
CAudioBoardList::~CAudioBoardList() = default;

// Position wins over address: with three boards, 2 gives the third board whatever its address,
// while 7 is searched for as an address.
CAudioCodecBoard* CAudioBoardList::Find(int n) {
  if (n >= 0 && static_cast<size_t>(n) < boards_.size()) return &boards_[static_cast<size_t>(n)];
  for (CAudioCodecBoard& b : boards_)
    if (b.Address() == n) return &b;
  return nullptr;
}

bool CAudioBoardList::Dispatch(const CReply& reply, CReplyFlags& flags) {
  if (!reply.Has(6)) return false;
  CAudioCodecBoard* board = Find(reply[6]);
  return board && board->OnBoardTelegram(reply, flags);
}

void CAudioBoardList::SetSender(CKorva* device, uint8_t subAddress) {
  for (CAudioCodecBoard& b : boards_) b.SetSender(device, subAddress);
  for (auto& s : slaves_)
    s->AttachInterface(device ? device->Interface() : nullptr, s->GetSubAddress(), true);
}

void CAudioBoardList::Assign(const CAudioBoardList& other) {
  if (boards_.size() != other.boards_.size()) boards_.resize(other.boards_.size());
  for (size_t i = 0; i < boards_.size(); ++i) boards_[i].CopyFrom(other.boards_[i]);
}

void CAudioBoardList::ResizeBoards(size_t n, CTelegramSender* sender, uint8_t subAddress) {
  // Taken before the resize, so only boards added now get the sender; when the list shrinks, the
  // loop does not run.
  const size_t had = boards_.size();
  boards_.resize(n);
  for (size_t i = had; i < n; ++i) boards_[i].SetSender(sender, subAddress);
}

CKorva* CAudioBoardList::FindSlave(int n) {
  if (n >= 0 && static_cast<size_t>(n) < slaves_.size()) return slaves_[static_cast<size_t>(n)].get();
  for (auto& s : slaves_)
    if (s->GetSubAddress() == n) return s.get();
  return nullptr;
}

void CAudioBoardList::ResizeSlaves(size_t n, CKorva& device) {
  if (slaves_.size() > n) slaves_.resize(n);
  while (slaves_.size() < n) {
    auto unit = std::make_unique<CKorva>(device.GetClockForUnits());
    unit->SetDialogs(device.Dialogs());
    unit->SetInterfaceName(device.InterfaceName());
    unit->AttachInterface(device.Interface(), device.GetSubAddress(), true);
    slaves_.push_back(std::move(unit));
  }
}

void CAudioBoardList::ClearSlaves() {
  slaves_.clear();
}

// Slave units stay out of the archive. When loading with 20 bytes left, a count of 2 passes and 3
// is refused before the list is touched.
void CAudioBoardList::Serialize(CArchive& ar) {
  int32_t count = static_cast<int32_t>(boards_.size());
  ar.Int(count);
  if (ar.IsLoading()) {
    // every board takes at least nine bytes: a count beyond what is left is a damaged archive
    if (count < 0 || static_cast<size_t>(count) > ar.In().Remaining() / 9)
      throw platform::ArchiveError("board count beyond the archive");
    boards_.assign(static_cast<size_t>(count), CAudioCodecBoard());
  }
  for (CAudioCodecBoard& b : boards_) b.Serialize(ar);
}

}  // namespace vyd::download
