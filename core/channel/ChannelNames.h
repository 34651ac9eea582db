#pragma once
// The three mailslot channels between the control-file core and its peers, seen from
// both ends. A mailslot name reads reader first: "MKVYDCH" is the main program's mailslot
// that the command handler writes, "VYDCHMK" the command handler's mailslot that the main
// program writes. The peer creates its own mailslot first, then sends the opening id to
// the core's window "VYD Command Handler"; when that send returns, both mailslots exist
// and the peer opens the core's mailslot for writing.
//
// After writing, the core posts the read id and then the process id to the peer window
// (toPeerRead, toPeerProcess); the peer posts toCoreRead and toCoreProcess to the core's
// window after writing, and the core then posts coreWork to itself.
#include <cstdint>

namespace vyd::core {

inline constexpr const char* kCoreWindowTitle = "VYD Command Handler";
inline constexpr const char* kMainProgramWindowTitle = "Mavrok";
inline constexpr const char* kSimulatorWindowTitle = "RO Rovedoriz";

struct ChannelNames {
  const char* peerWindow;     // the window the core notifies
  const char* coreMailslot;   // the core reads it, the peer writes it
  const char* peerMailslot;   // the peer reads it, the core writes it
  uint32_t toPeerRead;        // posted to the peer after the core wrote
  uint32_t toPeerProcess;
  uint32_t openId;            // sent by the peer to the core's window
  uint32_t toCoreRead;        // posted to the core after the peer wrote
  uint32_t toCoreProcess;
  uint32_t coreWork;          // what the core posts to itself on toCoreProcess
};

inline constexpr ChannelNames kCommandChannel{kMainProgramWindowTitle, "\\\\.\\MAILSLOT\\VYDCHMK",
                                              "\\\\.\\MAILSLOT\\MKVYDCH", 4000, 4001, 4004, 4002, 4003, 3000};
inline constexpr ChannelNames kTransportLayerChannel{kMainProgramWindowTitle, "\\\\.\\MAILSLOT\\VYDTLHMK",
                                                     "\\\\.\\MAILSLOT\\MKVYDTLH", 4005, 4006, 4009, 4007, 4008,
                                                     3002};
inline constexpr ChannelNames kSimulatorChannel{kSimulatorWindowTitle, "\\\\.\\MAILSLOT\\VYDTLHEP",
                                                "\\\\.\\MAILSLOT\\EPVYDTLH", 4447, 4448, 4444, 4445, 4446, 3001};

}  // namespace vyd::core
