#pragma once
// The STI controller (coclass Pavonel): the one object through which the control-file core
// and the profile database talk STI-C with the ensemble provider. Clients hand it requests
// as typed calls or whole texts; it has each message built by the STI parser, queues it,
// passes it through the framed transport and gives every frame to transmit back in the
// SendIt event. The peer's frames come back through ISTI_DataLink::ReceiveIt; the
// controller unpacks and acknowledges them, has each received message parsed and raises
// the parser's results as its own typed receive events, and answers parse errors itself.
//
// Threads, each with a period of 25 ms unless said otherwise:
//   send thread        one queued record per period (SendElapseTime) into the transport
//   frame-out chain    the next frame, raised as SendIt (a fresh thread after each frame)
//   receive chain      the next received message, parsed, raised as Receive (the same)
//   data-link thread   one received frame text per period into the transport
//   ACK time-out       one time-out tick per period; AckTimeOut when it expires
//   status thread      the link state shown on the process's icon, at most every 100 ms
// A period paces the work: after a thread has taken a piece of work, it looks for the
// next one period later, so that at most one record enters the transport, one frame
// leaves it, one received frame text enters it and one message is parsed per period.
// A thread that finds nothing to do waits for its work to arrive (a record queued, the
// transport given something to send, a frame text received, a message complete, a frame
// waiting for its acknowledgement, the link's state changed) instead of looking every
// period, and takes it at once when the period since its last piece of work is over; an
// idle link wakes no thread. Every wait goes through the controller's clock, so that a
// test clock decides when a period has passed.
// SendIt events keep the order of the frames and never overlap; so do the parses and
// the Receive events of consecutive messages. Every join has a bound (5000 ms).
//
// Every thread body holds a reference to the object, so the object outlives a thread
// that a bounded join has given up on (one stuck in a client's handler): the object is
// made by Create, whose handle runs FinalRelease when the last client lets it go, and is
// destroyed once the last of its threads has ended.
//
// A received message leaves the transport only into the controller's hold, where it
// waits for its receive thread's turn; at most kMaxWaitingReceives messages (and so
// receive threads) wait at a time, the rest stay in the transport, which refuses frames
// it has no room for (the peer sends them again after its time-out). The hold outlives
// a stop or pause of the threads, and Init takes the complete messages still in the
// transport into it before it resets the socket: a message acknowledged to the peer is
// delivered when the receive threads run again.
//
// Locks: the send-queue lock, the frame-queue lock and the parse lock, each held only for
// the steps that need it; a queue lock may be held while the transport lock is taken,
// never the reverse; the parse lock may be held while the send-queue lock is taken.
// One order for all of them, outermost first: the parse lock; the control lock; the
// parser-link lock, the queue locks and the hold's lock; the transport lock. The parse
// lock is taken with no other lock held, only by the receive thread whose turn it is,
// around the parse, while the clients' typed event handlers run: a handler may make
// requests and call Open, Close or Init. Nothing else waits for that lock; the parser
// link has a lock of its own, held only to copy or replace the link, so that a request,
// Open or Close on another thread never waits for a parse and its handlers. Apart from
// the parse lock around the parse, no lock is held while an event is raised, a message
// box is shown or the status display is driven.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/EventSource.h"
#include "platform/Status.h"
#include "platform/Thread.h"
#include "platform/component/Interface.h"
#include "sti/pavonel/PavonelInterfaces.h"
#include "sti/pavonel/ThreadChain.h"
#include "sti/quenlor/Quenlor.h"
#include "sti/transport/ZntSocket.h"

namespace vyd::sti {

using platform::HRESULT;

// The registration names of the controller class.
inline constexpr const char* kPavonelProgId = "Pavonel.Pavonel.1";
inline constexpr const char* kPavonelVersionIndependentProgId = "Pavonel.Pavonel";
inline constexpr const char* kPavonelDescription = "Pavonel Class";

// The text of the message box when the parser cannot be created.
inline constexpr const char* kParserCreationFailed = "Failed to create the component: Quenlor and its interfaces.";

// The PDU sizes the controller takes: a frame must carry at least one data character and
// fit the frame-out buffer of 256 characters with its terminator.
inline constexpr int16_t kMinPduSize = 33;
inline constexpr int16_t kMaxPduSize = 255;
inline constexpr int16_t kDefaultPduSize = 128;
// The repeat digit of a frame is one decimal digit.
inline constexpr int16_t kMaxRepeats = 9;
// The bound of every join of a worker thread.
inline constexpr uint32_t kJoinBoundMs = 5000;
// The shortest send period in milliseconds (0 would keep the send thread spinning).
inline constexpr uint32_t kMinSendElapseTime = 1;
// The time-out count: at least one tick (0 or less would wrap the counter).
inline constexpr int16_t kMinTimeOutCount = 1;
// The most received messages (and receive threads) that wait for their turn at a time.
inline constexpr size_t kMaxWaitingReceives = 4;
// The status thread looks at the link's state at most this often.
inline constexpr uint32_t kStatusPeriodMs = 100;
// The most received frame texts queued for the data-link thread (which takes one per
// 25 ms); further ones are dropped and logged.
inline constexpr size_t kMaxQueuedFrames = 128;

// The icon of the controller's process, as the status thread drives it.
class IStatusDisplay {
 public:
  virtual ~IStatusDisplay() = default;
  virtual void ShowTip(const std::string& text) = 0;
  // True: the animation icons in turn, one every 250 ms; false: the still main icon.
  virtual void SetAnimated(bool animated) = 0;
};

class CPavonel final : public std::enable_shared_from_this<CPavonel>,
                       public ISTI_Logical,
                       public ISTI_LogicalAction,
                       public ISTI_LogicalConfig,
                       public ISTI_LogicalFigFile,
                       public ISTI_LogicalFibGrid,
                       public ISTI_LogicalRessource,
                       public ISTI_LogicalInfo,
                       public ISTI_LogicalSupervision,
                       public ISTI_DataLink,
                       public component::ConnectionPoint<_ISTI_LogicalEvents>,
                       public component::ConnectionPoint<_ISTI_DataLinkEvents>,
                       public component::ConnectionPoint<_ISTI_LogicalActionEvents>,
                       public component::ConnectionPoint<_ISTI_LogicalConfigEvents>,
                       public component::ConnectionPoint<_ISTI_LogicalFigFileEvents>,
                       public component::ConnectionPoint<_ISTI_LogicalFibGridEvents>,
                       public component::ConnectionPoint<_ISTI_LogicalRessourceEvents>,
                       public component::ConnectionPoint<_ISTI_LogicalInfoEvents>,
                       public component::ConnectionPoint<_ISTI_LogicalSupervisionEvents> {
 public:
  // Where the parser comes from (a test may put a failing one in place).
  using ParserFactory = std::function<std::shared_ptr<CQuenlor>()>;

  // The only way to make a controller. clock: the periods of the threads, the local time
  // of the status texts and the seed of the transport's numbers (nullptr: the process
  // clock). When the last copy of
  // the handle goes, FinalRelease runs; the object itself goes when its last thread has
  // ended.
  static std::shared_ptr<CPavonel> Create(platform::Clock* clock = nullptr);

  class Key {
    friend class CPavonel;
    Key() = default;
  };
  CPavonel(Key, platform::Clock* clock);
  // Runs FinalRelease unless it has run.
  ~CPavonel() override;
  CPavonel(const CPavonel&) = delete;
  CPavonel& operator=(const CPavonel&) = delete;

  // Set before FinalConstruct.
  void SetStatusDisplay(std::shared_ptr<IStatusDisplay> display);
  void SetParserFactory(ParserFactory factory);

  // Starts the status thread.
  HRESULT FinalConstruct();
  // Stops every thread (each join bounded), drops the parser link and the queued frame
  // texts. False when a thread did not end within its bound.
  bool FinalRelease();

  // The connection point of one of the nine event interfaces.
  template <class Sink>
  platform::EventSource<Sink>& ConnectionPoint() {
    return static_cast<component::IConnectionPoint<Sink>&>(*this).Sinks();
  }

  // ISTI_Logical
  HRESULT Send(const std::string& PMessage) override;
  HRESULT Init(int16_t PLocalPort, int16_t PForeignPort, int16_t PMode, int16_t PRepeat, int16_t PTimeOutCount,
               int16_t PPDU_Size) override;
  HRESULT get_LocalPort(int16_t* pVal) override;
  HRESULT get_ForeignPort(int16_t* pVal) override;
  HRESULT get_TransferMode(int16_t* pVal) override;
  HRESULT get_Repeats(int16_t* pVal) override;
  HRESULT get_TimeOutCounts(int16_t* pVal) override;
  HRESULT Open() override;
  HRESULT Close() override;
  HRESULT get_SendElapseTime(uint32_t* pVal) override;
  HRESULT put_SendElapseTime(uint32_t newVal) override;
  HRESULT get_SocketState(int16_t* pVal) override;

  // ISTI_DataLink
  HRESULT ReceiveIt(const std::string& PMessage) override;
  HRESULT get_MaxPacketSize(int16_t* pVal) override;
  HRESULT put_MaxPacketSize(int16_t newVal) override;

  // ISTI_LogicalAction
  HRESULT Send_RCONFIG_REQ(const std::string& PName, uint32_t PUTC, uint32_t DFCT) override;
  HRESULT Send_RCONFIG_INF() override;
  HRESULT Send_RCONFIG_CAN() override;
  // ISTI_LogicalConfig
  HRESULT Send_CONFDEF_INF(const std::string& PName) override;
  HRESULT Send_CONFDEF_DEL(const std::string& PName) override;
  HRESULT Send_CONFDEF_ERR(const std::string& PName, const std::string& PCause) override;
  HRESULT Send_CONFDEF(const std::string& PBlock) override;
  HRESULT Send_CONFDEF_DEF(const std::string& PName, uint8_t PNChan, uint16_t PNStrm, uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf) override;
  HRESULT Send_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection, uint16_t PSize) override;
  HRESULT Send_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex) override;
  HRESULT Send_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId) override;
  HRESULT Send_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override;
  HRESULT Send_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave) override;
  HRESULT Send_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave, uint8_t PPLen, uint8_t PPType, uint8_t PPLevel) override;
  HRESULT Send_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PASCTy, uint32_t PSCCA) override;
  HRESULT Send_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) override;
  HRESULT Send_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA, uint16_t PSCId, uint16_t PPA, uint16_t PDG) override;
  HRESULT Send_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId, uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA) override;
  HRESULT Send_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId) override;
  HRESULT Send_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId, uint8_t PNComp, const std::vector<uint8_t>& PSCIdS, const std::vector<int16_t>& PCmpId) override;
  HRESULT Send_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId, uint8_t PNComp, const std::vector<uint8_t>& PSCIdS, const std::vector<int16_t>& PCmpId) override;
  HRESULT Send_USEFIGFile_DEF(const std::string& PName) override;
  HRESULT Send_CONFDEF_END() override;
  // ISTI_LogicalFigFile
  HRESULT Send_FIGFILE_INF(const std::string& PName) override;
  HRESULT Send_FIGFILE_DEL(const std::string& PName) override;
  HRESULT Send_FIGFILE_SEL(const std::string& PName) override;
  HRESULT Send_FIGFILE_DES(const std::string& PName) override;
  HRESULT Send_FIGFILE_ERR(const std::string& PName, const std::string& PCause) override;
  HRESULT Send_FIGFILE(const std::string& PBlock) override;
  HRESULT Send_FIGFILE_DEF(const std::string& PName, uint8_t NRecs) override;
  HRESULT Send_FIGFILE_REC(const std::string& PData) override;
  HRESULT Send_FIGFILE_END() override;
  // ISTI_LogicalFibGrid
  HRESULT Send_FIBGRID_INF() override;
  HRESULT Send_FIBGRID_ERR(const std::string& PCause) override;
  // ISTI_LogicalRessource
  HRESULT Send_RESOURC_INF() override;
  HRESULT Send_RESOURC_ERR(const std::string& PCause) override;
  // ISTI_LogicalInfo
  HRESULT Send_CONINFO_INF() override;
  HRESULT Send_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override;
  HRESULT Send_CONNAME_INF() override;
  HRESULT Send_CONNAME_DEF(uint8_t PNRec) override;
  HRESULT Send_CONNAME_REC(const std::string& PName) override;
  HRESULT Send_CONNAME_END() override;
  HRESULT Send_CONNAME_ERR(const std::string& PCause) override;
  HRESULT Send_FIGINFO_INF() override;
  HRESULT Send_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override;
  HRESULT Send_FIGNAME_INF() override;
  HRESULT Send_FIGNAME_DEF(uint8_t PNRec) override;
  HRESULT Send_FIGNAME_REC(const std::string& PName) override;
  HRESULT Send_FIGNAME_END() override;
  HRESULT Send_FIGNAME_ERR(const std::string& PCause) override;
  HRESULT Send_COUNTER_REQ() override;
  // ISTI_LogicalSupervision
  HRESULT Send_PRERROR_GBG() override;
  HRESULT Send_PRERROR_UKN(const std::string& PCmd, const std::string& Ext) override;
  HRESULT Send_PRERROR_SYN(const std::string& PCmd, const std::string& Ext) override;
  HRESULT Send_PRERROR_SEM(const std::string& PCmd, const std::string& Ext) override;
  HRESULT Send_PRERROR_PRT(const std::string& PCmd, const std::string& Ext) override;
  HRESULT Send_ALARMST_INF() override;
  HRESULT Send_STERROR_INF() override;

  // Looking inside, for tests and the server.
  TSocketState State();
  size_t QueuedRecords();
  std::vector<std::string> QueuedTexts();
  size_t QueuedFrames();
  // Received messages taken from the transport and not yet delivered.
  size_t HeldMessages();
  bool ParserCreated();
  bool ThreadRunning(const char* which);
  uint64_t FrameOutThreadsStarted() const { return m_FrameOutChain.ThreadsStarted(); }
  uint64_t ReceiveThreadsStarted() const { return m_ReceiveChain.ThreadsStarted(); }

  // Raises an event to every connected sink, in connection order. A sink that fails
  // (throws) is logged and the others still get the event.
  template <class Sink, class F>
  void Raise(F&& f) {
    ConnectionPoint<Sink>().Fire([&](Sink& s) {
      try {
        f(s);
      } catch (const std::exception& e) {
        SinkFailed(e.what());
      } catch (...) {
        SinkFailed("unknown exception");
      }
    });
  }

 private:
  class ParserSink;

  static void SinkFailed(const char* what);

  // The parser link: one parser object with its eight interfaces and the controller's
  // eight sinks on it.
  struct ParserLink {
    std::shared_ptr<CQuenlor> object;
    IQuenlor* quenlor = nullptr;
    IQuenlorAction* action = nullptr;
    IQuenlorConfig* config = nullptr;
    IQuenlorFigFile* figFile = nullptr;
    IQuenlorFibGrid* fibGrid = nullptr;
    IQuenlorRessource* ressource = nullptr;
    IQuenlorInfo* info = nullptr;
    IQuenlorSupervision* supervision = nullptr;
    uint32_t cookies[8] = {};
    std::shared_ptr<ParserSink> sink;
    bool created = false;
  };

  // The request family: builds the message with the parser and queues it; nothing while
  // the parser link is not created.
  template <class Build>
  HRESULT Request(Build&& build);
  // Appends one application record with the text (at most 255 characters) to the send
  // queue.
  HRESULT QueueRecord(std::string_view text);
  // Cuts a block into its messages and queues each as a record.
  HRESULT SendBlock(const std::string& block);
  // A snapshot of the parser link (no object when not created).
  ParserLink LinkedParser();
  // Open under the control lock: false when the parser could not be created.
  bool OpenLink();
  // Both under the control lock, which keeps them apart.
  bool CreateParserLink();
  void ReleaseParserLink();
  void ParseMessage(const std::string& message);

  // The hold of received messages. Claim: true when a message waits for the calling
  // thread (one held and not claimed yet, or the next one read from the transport while
  // fewer than kMaxWaitingReceives are claimed). Unclaim: the thread stopped before its
  // turn; its message stays held. Take: the oldest held message, at the thread's turn;
  // firstOfConnection: it is the first message read since the last Init, so the first of
  // a new connection.
  bool ClaimReceived();
  void UnclaimReceived();
  bool TakeReceived(std::string* message, bool* firstOfConnection);
  // A block whose END did not come before the link was set up anew is dropped: the peer
  // does not go on with it on the new connection.
  void DropUnfinishedBlock();
  // The text of a received record without its closing ';'.
  static std::string ReceivedText(const ZNT_AppRecord& record);
  // Before the socket is reset: its complete messages into the hold.
  void HoldTransportMessages();

  // Sets the stop event, joins the five link threads and resets it.
  void StopLinkThreads();
  void JoinWorker(platform::WorkerThread& thread);
  void JoinChain(ThreadChain& chain);

  // The clock of the waits and the status texts.
  platform::Clock& TheClock() { return m_Clock ? *m_Clock : platform::DefaultClock(); }
  // The transport may have something new: a frame to send, a message received, a frame
  // waiting for its acknowledgement, another state; the threads that wait for such work
  // look again.
  void TransportChanged();
  // Whether frames have gone out that the peer has not acknowledged yet (the ACK time-out
  // ticks only then).
  bool AwaitingAcknowledgement();

  // Takes one record of the send queue into the transport; false when the queue was empty.
  bool SendOneRecord();
  // Takes one received frame text into the transport; false when there was none.
  bool TakeOneFrame();

  void SendThreadProc();
  void FrameOutThreadProc(ThreadChain::Link& link);
  void ReceiveThreadProc(ThreadChain::Link& link);
  void DataLinkThreadProc();
  void AckTimeOutThreadProc();
  void StatusThreadProc();

  platform::Clock* m_Clock;

  ZNT_Socket m_Socket;

  std::recursive_mutex m_SendQueueLock;
  std::recursive_mutex m_FrameQueueLock;
  std::recursive_mutex m_ParseLock;
  // Serialises Init, Open, Close and FinalRelease, which start and stop the threads.
  std::recursive_mutex m_ControlLock;
  // Guards m_Parser; held only to copy or replace the link, never while calling out.
  std::mutex m_ParserLinkLock;

  platform::WorkerThread m_SendThread;
  ThreadChain m_ReceiveChain{"PavonelReceive"};
  ThreadChain m_FrameOutChain{"PavonelFrameOut"};
  platform::WorkerThread m_DataLinkThread;
  platform::WorkerThread m_AckTimeOutThread;
  platform::WorkerThread m_StatusThread;

  std::atomic<uint32_t> m_SendElapseTime{25};
  const uint32_t m_ReceiveElapseTime = 25;
  const uint32_t m_FrameOutElapseTime = 25;
  const uint32_t m_DataLinkElapseTime = 25;
  const uint32_t m_AckTimeOutElapseTime = 25;

  platform::Event m_StopEvent{platform::Event::Kind::Manual};
  platform::Event m_PauseEvent{platform::Event::Kind::Manual};
  platform::Event m_StatusStopEvent{platform::Event::Kind::Manual};
  // The arrival of each thread's work (auto-reset: the thread that waits takes it).
  platform::Event m_SendWork{platform::Event::Kind::Auto};
  platform::Event m_FrameOutWork{platform::Event::Kind::Auto};
  platform::Event m_ReceiveWork{platform::Event::Kind::Auto};
  platform::Event m_DataLinkWork{platform::Event::Kind::Auto};
  platform::Event m_AckTimeOutWork{platform::Event::Kind::Auto};
  platform::Event m_StatusWork{platform::Event::Kind::Auto};

  std::atomic<int16_t> m_MaxPacketSize{kDefaultPduSize};

  std::deque<ZNT_AppRecord> m_SendQueue;
  std::deque<std::string> m_FrameQueue;

  // Taken before the transport lock, never after it.
  std::mutex m_ReceivedLock;
  std::deque<std::string> m_Received;
  size_t m_ReceivedClaimed = 0;
  // Of m_Received, the messages held from the connection before the last Init, and
  // whether the first message after them is still to come.
  size_t m_HeldFromOldConnection = 0;
  bool m_NewConnectionPending = false;

  ParserLink m_Parser;
  ParserFactory m_ParserFactory;
  std::shared_ptr<IStatusDisplay> m_Display;
  bool m_Released = false;
};

}  // namespace vyd::sti
