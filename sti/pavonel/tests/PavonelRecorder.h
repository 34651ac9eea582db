/*
 * Turns every event callback of the controller into one text line, so that tests can compare,
 * count and await events as plain strings. A recorder is made and connected by Attach for a
 * controller in this process, or by AttachTo for an object reached through the component layer.
 * Each callback formats its arguments with Text and Num and hands them to Add, which appends the
 * line under the lock and wakes the waiters. Lines, Count and the wait methods read that shared
 * list, while TakeMessages also empties it, so what a test sees depends on when the list was last
 * taken.
 */
#pragma once
// A sink of all nine event interfaces of the STI controller that writes each event as one
// line, in the form of the parser's event recorder (Receive_RCONFIG_DEF PName="CFG1"
// PUTC=45005 DFCT=850). Events arrive on the controller's threads; the record is locked,
// and a test waits for a line with a bound.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/component/Interface.h"
#include "sti/pavonel/Pavonel.h"
#include "sti/quenlor/EventRecorder.h"

namespace vyd::sti::testing {

// One object serves as the sink for all nine interfaces, so their events end up in a single list
// and their relative order can be checked. Final, because the factories build exactly this type.
class PavonelRecorder final : public _ISTI_LogicalEvents,
                              public _ISTI_DataLinkEvents,
                              public _ISTI_LogicalActionEvents,
                              public _ISTI_LogicalConfigEvents,
                              public _ISTI_LogicalFigFileEvents,
                              public _ISTI_LogicalFibGridEvents,
                              public _ISTI_LogicalRessourceEvents,
                              public _ISTI_LogicalInfoEvents,
                              public _ISTI_LogicalSupervisionEvents {
 public:
  // A recorder connected to all nine connection points of the controller.
  static std::shared_ptr<PavonelRecorder> Attach(CPavonel& controller) {
    // The same shared object is advised nine times, and each call converts the pointer to the
    // interface of that connection point.
    auto r = std::make_shared<PavonelRecorder>();

    // Connect before the controller is started if the first events matter: nothing raised before
    // the Advise call is recorded later.
    controller.ConnectionPoint<_ISTI_LogicalEvents>().Advise(r);
    controller.ConnectionPoint<_ISTI_DataLinkEvents>().Advise(r);
    controller.ConnectionPoint<_ISTI_LogicalActionEvents>().Advise(r);
    controller.ConnectionPoint<_ISTI_LogicalConfigEvents>().Advise(r);
    controller.ConnectionPoint<_ISTI_LogicalFigFileEvents>().Advise(r);
    controller.ConnectionPoint<_ISTI_LogicalFibGridEvents>().Advise(r);
    controller.ConnectionPoint<_ISTI_LogicalRessourceEvents>().Advise(r);
    controller.ConnectionPoint<_ISTI_LogicalInfoEvents>().Advise(r);
    controller.ConnectionPoint<_ISTI_LogicalSupervisionEvents>().Advise(r);
    return r;
  }

  // A recorder connected to all nine event interfaces of an object, in this process or
  // another (through component::Advise); null when one cannot be connected.
  template <class U>
  static std::shared_ptr<PavonelRecorder> AttachTo(const std::shared_ptr<U>& object) {
    // The recorder is created first and returned only after all nine connections have succeeded,
    // so a caller needs just one null check.
    auto r = std::make_shared<PavonelRecorder>();
    // Each call writes to the same cookie, so only the last one remains and it is dropped on
    // return. The recorder offers no way to disconnect.
    uint32_t cookie = 0;
    // The explicit shared_ptr conversion selects the one base that matches the interface being
    // advised. The first failure ends the chain, and later interfaces are not tried.
    if (platform::FAILED(component::Advise<_ISTI_LogicalEvents>(object, std::shared_ptr<_ISTI_LogicalEvents>(r), &cookie))) return nullptr;
    if (platform::FAILED(component::Advise<_ISTI_DataLinkEvents>(object, std::shared_ptr<_ISTI_DataLinkEvents>(r), &cookie))) return nullptr;
    if (platform::FAILED(component::Advise<_ISTI_LogicalActionEvents>(object, std::shared_ptr<_ISTI_LogicalActionEvents>(r), &cookie))) return nullptr;
    if (platform::FAILED(component::Advise<_ISTI_LogicalConfigEvents>(object, std::shared_ptr<_ISTI_LogicalConfigEvents>(r), &cookie))) return nullptr;
    if (platform::FAILED(component::Advise<_ISTI_LogicalFigFileEvents>(object, std::shared_ptr<_ISTI_LogicalFigFileEvents>(r), &cookie))) return nullptr;
    if (platform::FAILED(component::Advise<_ISTI_LogicalFibGridEvents>(object, std::shared_ptr<_ISTI_LogicalFibGridEvents>(r), &cookie))) return nullptr;
    if (platform::FAILED(component::Advise<_ISTI_LogicalRessourceEvents>(object, std::shared_ptr<_ISTI_LogicalRessourceEvents>(r), &cookie))) return nullptr;
    if (platform::FAILED(component::Advise<_ISTI_LogicalInfoEvents>(object, std::shared_ptr<_ISTI_LogicalInfoEvents>(r), &cookie))) return nullptr;
    if (platform::FAILED(component::Advise<_ISTI_LogicalSupervisionEvents>(object, std::shared_ptr<_ISTI_LogicalSupervisionEvents>(r), &cookie))) return nullptr;
    return r;
  }

  // Returns a copy made under the lock, so the caller can walk through it while further events are
  // arriving.
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> g(mutex_);
    return lines_;
  }
  // The lines recorded so far, without those of the data link (SendIt, AckTimeOut,
  // ZudeReconnectNeeded); the record is emptied.
  std::vector<std::string> TakeMessages() {
    // Copying and clearing happen under one lock, so an event that arrives meanwhile is either in
    // this result or stays for the next call, and is never lost between the two.
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<std::string> out;
    // SendIt is matched by prefix because its line goes on with the frame, while the other two
    // have no arguments and are compared whole. A line such as Receive PMessage="SendIt" stays,
    // since the prefix counts only at position 0.
    for (auto& l : lines_)
      if (l.rfind("SendIt", 0) != 0 && l != "AckTimeOut" && l != "ZudeReconnectNeeded") out.push_back(l);
    // The data link lines go as well, although they are not returned: a Count("AckTimeOut") after
    // this call starts again from zero.
    lines_.clear();
    return out;
  }
  // Compares whole lines, so Count("AckTimeOut") works because that event has no arguments,
  // whereas Count("SendIt") gives 0 as its lines also carry PMessage.
  size_t Count(const std::string& line) const {
    std::lock_guard<std::mutex> g(mutex_);
    size_t n = 0;
    for (const auto& l : lines_) n += l == line;
    return n;
  }
  // Waits until the condition on the lines holds, at most timeoutMs.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done, int timeoutMs = 10000) {
    // The condition is tested before the first sleep, so a line that is already recorded returns
    // at once. On a time-out the result is the condition's last value.
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition runs with mutex_ held. It must look only at the vector it is given: calling
    // Lines, Count or TakeMessages from it would lock the same mutex twice.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(lines_); });
  }
  // A line recorded before the call also satisfies the wait. To await a second identical line,
  // empty the record with TakeMessages first or count through WaitFor.
  bool WaitForLine(const std::string& line, int timeoutMs = 10000) {
    return WaitFor([&](const std::vector<std::string>& ls) {
      // The text must match in full, quotes and argument order included, as in Receive
      // PMessage="COUNTER INF".
      for (const auto& l : ls) if (l == line) return true;
      return false;
    }, timeoutMs);
  }

  // Called with each SendIt frame before it is recorded (a test may pass it on).
  std::function<void(const std::string& frame)> onSendIt;

  // _ISTI_LogicalEvents
  void Receive(const std::string& PMessage) override { Add("Receive", {Text("PMessage", PMessage)}); }
  // _ISTI_DataLinkEvents
  void SendIt(const std::string& PMessage) override {
    // Runs on the delivering thread and outside the lock, so the callback may use the recorder's
    // own methods. The member itself is not guarded, so set it before events can arrive. The test
    // for an empty function is needed because calling one throws.
    if (onSendIt) onSendIt(PMessage);
    Add("SendIt", {Text("PMessage", PMessage)});
  }
  // With no arguments the line is the bare event name, which the comparison in TakeMessages relies
  // on.
  void AckTimeOut() override { Add("AckTimeOut", {}); }
  void ZudeReconnectNeeded() override { Add("ZudeReconnectNeeded", {}); }
  // _ISTI_LogicalActionEvents
  void Receive_RCONFIG_DEF(const std::string& PName, uint32_t PUTC, uint32_t DFCT) override { Add("Receive_RCONFIG_DEF", {Text("PName", PName), Num("PUTC", PUTC), Num("DFCT", DFCT)}); }
  // The string handed to Add repeats the method's name by hand. Renaming one without the other
  // changes no type, so only tests that compare lines would notice.
  void Receive_RCONFIG_ACK() override { Add("Receive_RCONFIG_ACK", {}); }
  void Receive_RCONFIG_ERR(const std::string& PCause) override { Add("Receive_RCONFIG_ERR", {Text("PCause", PCause)}); }
  // _ISTI_LogicalConfigEvents
  void Receive_CONFDEF_INF(const std::string& PName) override { Add("Receive_CONFDEF_INF", {Text("PName", PName)}); }
  void Receive_CONFDEF_DEL(const std::string& PName) override { Add("Receive_CONFDEF_DEL", {Text("PName", PName)}); }
  // Name and cause are quoted separately, so a blank inside either text does not blur where the
  // next argument begins.
  void Receive_CONFDEF_ERR(const std::string& PName, const std::string& PCause) override { Add("Receive_CONFDEF_ERR", {Text("PName", PName), Text("PCause", PCause)}); }
  // The block arrives as one text argument and becomes one line, separate from the lines of the
  // events that report single entries.
  void Receive_CONFDEF(const std::string& PBlock) override { Add("Receive_CONFDEF", {Text("PBlock", PBlock)}); }
  void Receive_CONFDEF_DEF(const std::string& PName, uint8_t PNChan, uint16_t PNStrm, uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf) override { Add("Receive_CONFDEF_DEF", {Text("PName", PName), Num("PNChan", PNChan), Num("PNStrm", PNStrm), Num("PNComp", PNComp), Num("PNServ", PNServ), Num("PNFigf", PNFigf)}); }
  // The order in the braces is the order in the line: values 1, 2, 3 and 84 give
  // Receive_Channel_DEF PSubChId=1 POption=2 PProtection=3 PSize=84. Reordering them breaks tests
  // that compare whole lines.
  void Receive_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection, uint16_t PSize) override { Add("Receive_Channel_DEF", {Num("PSubChId", PSubChId), Num("POption", POption), Num("PProtection", PProtection), Num("PSize", PSize)}); }
  void Receive_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex) override { Add("Receive_TableChannel_DEF", {Num("PSubChId", PSubChId), Num("PTable", PTable), Num("PIndex", PIndex)}); }
  void Receive_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId) override { Add("Receive_SUBStream_DEF", {Num("PSTID", PSTID), Num("PSubChId", PSubChId)}); }
  // Same parameters as Receive_FIBStream_DEF, so only the event name distinguishes the two lines.
  // Both put the maximum before the average.
  void Receive_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override { Add("Receive_FIGStream_DEF", {Num("PSTID", PSTID), Num("PBPSmax", PBPSmax), Num("PBPSave", PBPSave)}); }
  void Receive_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override { Add("Receive_FIBStream_DEF", {Num("PSTID", PSTID), Num("PBPSmax", PBPSmax), Num("PBPSave", PBPSave)}); }
  void Receive_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen, uint8_t PPType, uint8_t PPLevel) override { Add("Receive_PMCStream_DEF", {Num("PSTID", PSTID), Num("PBPSmax", PBPSmax), Num("PBPSave", PBPSave), Num("PPLen", PPLen), Num("PPType", PPType), Num("PPLevel", PPLevel)}); }
  // Both PSTID and PSubChId are written whatever their values; the recorder leaves out no
  // argument, so a zero shows as =0.
  void Receive_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PASCTy, uint32_t PSCCA) override { Add("Receive_AComponent_DEF", {Num("PCmpId", PCmpId), Num("PSTID", PSTID), Num("PSubChId", PSubChId), Num("PASCTy", PASCTy), Num("PSCCA", PSCCA)}); }
  void Receive_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) override { Add("Receive_SComponent_DEF", {Num("PCmpId", PCmpId), Num("PSTID", PSTID), Num("PSubChId", PSubChId), Num("PDSCTy", PDSCTy), Num("PExtDSCTy", PExtDSCTy), Num("PSCCA", PSCCA)}); }
  // The longest argument list here. The initializer list holds any number of arguments, so Add
  // needs no limit or overload for it.
  void Receive_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId, uint16_t PPA, uint16_t PDG) override { Add("Receive_PComponent_DEF", {Num("PCmpId", PCmpId), Num("PSTID", PSTID), Num("PSubChId", PSubChId), Num("PDSCTy", PDSCTy), Num("PExtDSCTy", PExtDSCTy), Num("PSCCA", PSCCA), Num("PSCId", PSCId), Num("PPA", PPA), Num("PDG", PDG)}); }
  void Receive_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) override { Add("Receive_FComponent_DEF", {Num("PCmpId", PCmpId), Num("PSTID", PSTID), Num("PFIDCId", PFIDCId), Num("PDSCTy", PDSCTy), Num("PExtDSCTy", PExtDSCTy), Num("PSCCA", PSCCA)}); }
  void Receive_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId) override { Add("Receive_EComponent_DEF", {Num("PCmpId", PCmpId), Num("PSPID", PSPID), Num("PExtCmpId", PExtCmpId)}); }
  // PSId has 16 bits here and 32 bits in Receive_DService_DEF; Num takes both without loss.
  void Receive_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId) override { Add("Receive_PService_DEF", {Num("PSId", PSId), Num("PLocal", PLocal), Num("PCAId", PCAId)}); }
  void Receive_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId) override { Add("Receive_DService_DEF", {Num("PSId", PSId), Num("PLocal", PLocal), Num("PCAId", PCAId)}); }
  void Receive_USEFIGFile_DEF(const std::string& PName) override { Add("Receive_USEFIGFile_DEF", {Text("PName", PName)}); }
  void Receive_CONFDEF_END() override { Add("Receive_CONFDEF_END", {}); }
  // _ISTI_LogicalFigFileEvents
  void Receive_FIGFILE_INF(const std::string& PName) override { Add("Receive_FIGFILE_INF", {Text("PName", PName)}); }
  void Receive_FIGFILE_DEL(const std::string& PName) override { Add("Receive_FIGFILE_DEL", {Text("PName", PName)}); }
  void Receive_FIGFILE_ERR(const std::string& PName, const std::string& PCause) override { Add("Receive_FIGFILE_ERR", {Text("PName", PName), Text("PCause", PCause)}); }
  void Receive_FIGFILE(const std::string& PBlock) override { Add("Receive_FIGFILE", {Text("PBlock", PBlock)}); }
  // The label is NRecs, without the leading P of most others, because labels copy the parameter
  // names exactly.
  void Receive_FIGFILE_DEF(const std::string& PName, uint8_t NRecs) override { Add("Receive_FIGFILE_DEF", {Text("PName", PName), Num("NRecs", NRecs)}); }
  void Receive_FIGFILE_REC(const std::string& PData) override { Add("Receive_FIGFILE_REC", {Text("PData", PData)}); }
  void Receive_FIGFILE_END() override { Add("Receive_FIGFILE_END", {}); }
  // _ISTI_LogicalFibGridEvents
  void Receive_FIBGRID_ACT(uint32_t PUTC) override { Add("Receive_FIBGRID_ACT", {Num("PUTC", PUTC)}); }
  void Receive_FIBGRID_ERR(const std::string& PCause) override { Add("Receive_FIBGRID_ERR", {Text("PCause", PCause)}); }
  void Receive_FIBGRID(const std::string& PBlock) override { Add("Receive_FIBGRID", {Text("PBlock", PBlock)}); }
  void Receive_FIBGRID_DEF() override { Add("Receive_FIBGRID_DEF", {}); }
  // One line per record, so a test sees the number and order of the records between the DEF and
  // END lines.
  void Receive_FIBGRID_REC(const std::string& PAllocation) override { Add("Receive_FIBGRID_REC", {Text("PAllocation", PAllocation)}); }
  void Receive_FIBGRID_END() override { Add("Receive_FIBGRID_END", {}); }
  // _ISTI_LogicalRessourceEvents
  void Receive_RESOURC(const std::string& PBlock) override { Add("Receive_RESOURC", {Text("PBlock", PBlock)}); }
  void Receive_RESOURC_DEF(uint16_t PNMsg) override { Add("Receive_RESOURC_DEF", {Num("PNMsg", PNMsg)}); }
  // PCapUnit and the other numbers are written in decimal, so an expected line must not use
  // hexadecimal.
  void Receive_CHANCAP_MSC(uint16_t PCapUnit) override { Add("Receive_CHANCAP_MSC", {Num("PCapUnit", PCapUnit)}); }
  void Receive_CHANCAP_FIC(uint16_t PBPSmax) override { Add("Receive_CHANCAP_FIC", {Num("PBPSmax", PBPSmax)}); }
  void Receive_STLIMIT_SUB(uint8_t PNSUBSt, uint32_t BPSmax) override { Add("Receive_STLIMIT_SUB", {Num("PNSUBSt", PNSUBSt), Num("BPSmax", BPSmax)}); }
  // The average comes before the maximum here, the reverse of Receive_FIBStream_DEF, and the
  // labels lack the leading P. Expected lines cannot be carried over from one to the other.
  void Receive_STLIMIT_FIB(uint8_t PNFIBSt, uint32_t BPSave, uint32_t BPSmax) override { Add("Receive_STLIMIT_FIB", {Num("PNFIBSt", PNFIBSt), Num("BPSave", BPSave), Num("BPSmax", BPSmax)}); }
  void Receive_STLIMIT_FIG(uint8_t PNFIGSt, uint32_t BPSave, uint32_t BPSmax) override { Add("Receive_STLIMIT_FIG", {Num("PNFIGSt", PNFIGSt), Num("BPSave", BPSave), Num("BPSmax", BPSmax)}); }
  void Receive_STLIMIT_PMC(uint8_t PNPMCSt, uint32_t BPSave, uint32_t BPSmax) override { Add("Receive_STLIMIT_PMC", {Num("PNPMCSt", PNPMCSt), Num("BPSave", BPSave), Num("BPSmax", BPSmax)}); }
  void Receive_IDALLOC_SUB(uint8_t PSubIdLo, uint8_t PSubIdHi) override { Add("Receive_IDALLOC_SUB", {Num("PSubIdLo", PSubIdLo), Num("PSubIdHi", PSubIdHi)}); }
  // Both bounds have 32 bits here, against 16 or 8 in the other IDALLOC events, so this is the
  // pair that needs the full width of Num.
  void Receive_IDALLOC_DS(uint32_t PDSIdLo, uint32_t PDSIdHi) override { Add("Receive_IDALLOC_DS", {Num("PDSIdLo", PDSIdLo), Num("PDSIdHi", PDSIdHi)}); }
  void Receive_IDALLOC_PS(uint16_t PPSIdLo, uint16_t PPSIdHi) override { Add("Receive_IDALLOC_PS", {Num("PPSIdLo", PPSIdLo), Num("PPSIdHi", PPSIdHi)}); }
  void Receive_IDALLOC_SC(uint16_t PSCIdLo, uint16_t PSCIdHi) override { Add("Receive_IDALLOC_SC", {Num("PSCIdLo", PSCIdLo), Num("PSCIdHi", PSCIdHi)}); }
  void Receive_IDALLOC_FIDC(uint8_t PFIDCIdLo, uint8_t PFIDCIdHi) override { Add("Receive_IDALLOC_FIDC", {Num("PFIDCIdLo", PFIDCIdLo), Num("PFIDCIdHi", PFIDCIdHi)}); }
  // This event and the next three share parameter names and types. A mixed-up event string would
  // still compile and would differ only in the recorded name.
  void Receive_IDALLOC_LIH(uint16_t PLSNLo, uint16_t PLSNHi) override { Add("Receive_IDALLOC_LIH", {Num("PLSNLo", PLSNLo), Num("PLSNHi", PLSNHi)}); }
  void Receive_IDALLOC_LIS(uint16_t PLSNLo, uint16_t PLSNHi) override { Add("Receive_IDALLOC_LIS", {Num("PLSNLo", PLSNLo), Num("PLSNHi", PLSNHi)}); }
  void Receive_IDALLOC_LNH(uint16_t PLSNLo, uint16_t PLSNHi) override { Add("Receive_IDALLOC_LNH", {Num("PLSNLo", PLSNLo), Num("PLSNHi", PLSNHi)}); }
  void Receive_IDALLOC_LNS(uint16_t PLSNLo, uint16_t PLSNHi) override { Add("Receive_IDALLOC_LNS", {Num("PLSNLo", PLSNLo), Num("PLSNHi", PLSNHi)}); }
  void Receive_IDLIMIT_SUB(uint8_t PNSub) override { Add("Receive_IDLIMIT_SUB", {Num("PNSub", PNSub)}); }
  void Receive_IDLIMIT_DS(uint16_t PNDS) override { Add("Receive_IDLIMIT_DS", {Num("PNDS", PNDS)}); }
  void Receive_IDLIMIT_PS(uint16_t PNPS) override { Add("Receive_IDLIMIT_PS", {Num("PNPS", PNPS)}); }
  void Receive_IDLIMIT_SC(uint16_t PNSC) override { Add("Receive_IDLIMIT_SC", {Num("PNSC", PNSC)}); }
  void Receive_IDLIMIT_SCS(uint8_t PNSCS) override { Add("Receive_IDLIMIT_SCS", {Num("PNSCS", PNSCS)}); }
  void Receive_IDLIMIT_FIDC(uint8_t PNFIDC) override { Add("Receive_IDLIMIT_FIDC", {Num("PNFIDC", PNFIDC)}); }
  // PSubChId is 16 bits wide here but 8 bits in the stream and component events, and the labels
  // are PLen and PType, not PPLen and PPType as in Receive_PMCStream_DEF.
  void Receive_PACKCON_DEF(uint8_t PLen, uint8_t PType, uint8_t PLevel, uint16_t PSubChId, uint16_t PPA) override { Add("Receive_PACKCON_DEF", {Num("PLen", PLen), Num("PType", PType), Num("PLevel", PLevel), Num("PSubChId", PSubChId), Num("PPA", PPA)}); }
  // The high and low values are recorded as two separate decimal numbers and are not joined into
  // one.
  void Receive_FIGBLCK_DEF(uint8_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow) override { Add("Receive_FIGBLCK_DEF", {Num("PFIGType", PFIGType), Num("PFIGExtHigh", PFIGExtHigh), Num("PFIGExtLow", PFIGExtLow)}); }
  void Receive_ANNSEND_DEF(uint8_t PClusterId, uint16_t PAnnType) override { Add("Receive_ANNSEND_DEF", {Num("PClusterId", PClusterId), Num("PAnnType", PAnnType)}); }
  void Receive_RESOURC_END() override { Add("Receive_RESOURC_END", {}); }
  // _ISTI_LogicalInfoEvents
  void Receive_CONINFO_INF() override { Add("Receive_CONINFO_INF", {}); }
  // The maximum precedes the number in use, so a line reads PMaxNum=20 PUsedNum=3.
  void Receive_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override { Add("Receive_CONINFO_DEF", {Num("PMaxNum", PMaxNum), Num("PUsedNum", PUsedNum)}); }
  void Receive_CONNAME_INF() override { Add("Receive_CONNAME_INF", {}); }
  void Receive_CONNAME_DEF(uint8_t PNRec) override { Add("Receive_CONNAME_DEF", {Num("PNRec", PNRec)}); }
  void Receive_CONNAME_REC(const std::string& PName) override { Add("Receive_CONNAME_REC", {Text("PName", PName)}); }
  void Receive_CONNAME_END() override { Add("Receive_CONNAME_END", {}); }
  void Receive_CONNAME_ERR(const std::string& PCause) override { Add("Receive_CONNAME_ERR", {Text("PCause", PCause)}); }
  void Receive_FIGINFO_INF() override { Add("Receive_FIGINFO_INF", {}); }
  void Receive_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override { Add("Receive_FIGINFO_DEF", {Num("PMaxNum", PMaxNum), Num("PUsedNum", PUsedNum)}); }
  void Receive_FIGNAME_INF() override { Add("Receive_FIGNAME_INF", {}); }
  void Receive_FIGNAME_DEF(uint8_t PNRec) override { Add("Receive_FIGNAME_DEF", {Num("PNRec", PNRec)}); }
  void Receive_FIGNAME_REC(const std::string& PName) override { Add("Receive_FIGNAME_REC", {Text("PName", PName)}); }
  void Receive_FIGNAME_END() override { Add("Receive_FIGNAME_END", {}); }
  void Receive_FIGNAME_ERR(const std::string& PCause) override { Add("Receive_FIGNAME_ERR", {Text("PCause", PCause)}); }
  // The count is labelled PDFCT here but DFCT in Receive_RCONFIG_DEF, so expected lines have to
  // use the right one.
  void Receive_COUNTER_DEF(uint16_t PCIFcount, uint32_t PUTC, uint16_t PDFCT) override { Add("Receive_COUNTER_DEF", {Num("PCIFcount", PCIFcount), Num("PUTC", PUTC), Num("PDFCT", PDFCT)}); }
  void Receive_CONNAME(const std::string& PBlock) override { Add("Receive_CONNAME", {Text("PBlock", PBlock)}); }
  void Receive_FIGNAME(const std::string& PBlock) override { Add("Receive_FIGNAME", {Text("PBlock", PBlock)}); }
  // _ISTI_LogicalSupervisionEvents
  void Receive_PRERROR_GBG() override { Add("Receive_PRERROR_GBG", {}); }
  // The four PRERROR events with arguments share the labels PCmd and Ext, so only the event name
  // tells the kind of error.
  void Receive_PRERROR_UKN(const std::string& PCmd, const std::string& Ext) override { Add("Receive_PRERROR_UKN", {Text("PCmd", PCmd), Text("Ext", Ext)}); }
  void Receive_PRERROR_SYN(const std::string& PCmd, const std::string& Ext) override { Add("Receive_PRERROR_SYN", {Text("PCmd", PCmd), Text("Ext", Ext)}); }
  void Receive_PRERROR_SEM(const std::string& PCmd, const std::string& Ext) override { Add("Receive_PRERROR_SEM", {Text("PCmd", PCmd), Text("Ext", Ext)}); }
  void Receive_PRERROR_PRT(const std::string& PCmd, const std::string& Ext) override { Add("Receive_PRERROR_PRT", {Text("PCmd", PCmd), Text("Ext", Ext)}); }
  void Receive_ALARMST_DEF(const std::string& PState, uint32_t PUTC) override { Add("Receive_ALARMST_DEF", {Text("PState", PState), Num("PUTC", PUTC)}); }
  void Receive_STERROR_DEF(uint16_t PSTID, uint8_t PTID, uint8_t PErrType, uint16_t PDFCT) override { Add("Receive_STERROR_DEF", {Num("PSTID", PSTID), Num("PTID", PTID), Num("PErrType", PErrType), Num("PDFCT", PDFCT)}); }

 private:
  // One formatted argument. The name points to a string literal and is not owned; the value is
  // finished text that Add only appends.
  struct Arg {
    const char* name;
    std::string value;
  };
  // Uses the parser recorder's quoting, so texts look the same in both records and a test can
  // build an expected line with the same Quote call.
  static Arg Text(const char* name, const std::string& value) { return {name, EventRecorder::Quote(value)}; }
  // Narrower arguments widen to uint32_t, so one helper serves 8, 16 and 32 bits, and large values
  // print as unsigned numbers.
  static Arg Num(const char* name, uint32_t value) { return {name, std::to_string(value)}; }
  // For Text("PCause", "X") the loop appends a blank, the name, an equals sign and the value,
  // giving PCause="X" after the event name. Every argument brings its own leading blank, so an
  // empty list leaves no trailing one.
  void Add(const char* event, std::initializer_list<Arg> args) {
    std::string line = event;
    for (const auto& a : args) line += std::string(" ") + a.name + "=" + a.value;
    // The line is complete before the lock is taken, which keeps the locked part short. Events
    // from several threads can interleave only as whole lines, in the order in which they get the
    // lock.
    std::lock_guard<std::mutex> g(mutex_);
    lines_.push_back(std::move(line));
    // Wakes every waiter, because each may await a different condition and a single wake-up could
    // reach the wrong one.
    changed_.notify_all();
  }

  // Guards lines_, and is mutable so that the const readers Lines and Count can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // In order of arrival. It grows until TakeMessages empties it.
  std::vector<std::string> lines_;
};

}  // namespace vyd::sti::testing
