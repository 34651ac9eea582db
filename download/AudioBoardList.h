#pragma once
// The board list of a device: its audio boards (CAudioCodecBoard records, in the order
// the device reported them) and its slave units (device objects of their own, reached
// through the same interface with their sub-address as their key).
#include <cstdint>
#include <memory>
#include <vector>

#include "download/AudioBoard.h"
#include "download/Object.h"

namespace vyd::download {

class CComInterface;
class CKorva;
class CReply;
class CReplyFlags;
class CTelegramSender;

class CAudioBoardList : public CObject {
  DECLARE_RUNTIME_CLASS(CAudioBoardList)
 public:
  CAudioBoardList();
  ~CAudioBoardList() override;
  CAudioBoardList(const CAudioBoardList&) = delete;
  CAudioBoardList& operator=(const CAudioBoardList&) = delete;

  size_t Count() const { return boards_.size(); }
  // The n-th board when 0 <= n < count, else the board whose RS-485 address is n; null
  // when there is none.
  CAudioCodecBoard* Find(int n);
  CAudioCodecBoard* Board(size_t i) { return i < boards_.size() ? &boards_[i] : nullptr; }
  const CAudioCodecBoard* Board(size_t i) const { return i < boards_.size() ? &boards_[i] : nullptr; }
  // The board that Find gives for byte 6 (the board's address) handles the answer.
  bool Dispatch(const CReply& reply, CReplyFlags& flags);
  // Where the boards' telegrams go, and the sub-address they carry; slave units take the
  // interface of the device (keeping their own sub-address).
  void SetSender(CKorva* device, uint8_t subAddress);
  // An element-wise copy of the other list's boards.
  void Assign(const CAudioBoardList& other);
  void Clear() { boards_.clear(); }
  // Makes the list exactly n boards long: the first keep their records, new ones at the
  // end go to the sender with the sub-address, surplus ones at the end go.
  void ResizeBoards(size_t n, CTelegramSender* sender, uint8_t subAddress);

  size_t SlaveCount() const { return slaves_.size(); }
  // The n-th slave unit when 0 <= n < count, else the one whose sub-address is n.
  CKorva* FindSlave(int n);
  CKorva* Slave(size_t i) { return i < slaves_.size() ? slaves_[i].get() : nullptr; }
  // The same for the slave units; new ones borrow the device's interface.
  void ResizeSlaves(size_t n, CKorva& device);
  void ClearSlaves();

  // The count (int), then each board.
  void Serialize(CArchive& ar) override;

 private:
  std::vector<CAudioCodecBoard> boards_;
  std::vector<std::unique_ptr<CKorva>> slaves_;
};

}  // namespace vyd::download
