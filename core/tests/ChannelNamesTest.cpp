// The core's table of its channels and the main program's link name the same mailslots,
// window and ids: the two ends cannot drift apart (checked when the tests are compiled).
#include <string_view>

#include "core/channel/ChannelNames.h"
#include "mainprogram/links/MailslotLink.h"

namespace vyd::core {
namespace {

namespace mp = vyd::mainprogram;

static_assert(std::string_view(kCommandChannel.peerMailslot) == mp::kCmdOwnSlot);
static_assert(std::string_view(kCommandChannel.coreMailslot) == mp::kCmdPeerSlot);
static_assert(std::string_view(kTransportLayerChannel.peerMailslot) == mp::kTlOwnSlot);
static_assert(std::string_view(kTransportLayerChannel.coreMailslot) == mp::kTlPeerSlot);
static_assert(std::string_view(kCoreWindowTitle) == mp::kCommandHandlerTitle);
static_assert(kCommandChannel.toCoreRead == mp::kCmdReadId && kCommandChannel.toCoreProcess == mp::kCmdProcessId);
static_assert(kCommandChannel.openId == mp::kCmdConnectId && kTransportLayerChannel.openId == mp::kTlConnectId);
static_assert(kTransportLayerChannel.toCoreRead == mp::kTlReadId &&
              kTransportLayerChannel.toCoreProcess == mp::kTlProcessId);
static_assert(kCommandChannel.toPeerRead == mp::kCmdReceiveFromCore &&
              kCommandChannel.toPeerProcess == mp::kCmdProcessFromCore);
static_assert(kTransportLayerChannel.toPeerRead == mp::kTlReceiveFromCore &&
              kTransportLayerChannel.toPeerProcess == mp::kTlForwardFromCore);

}  // namespace
}  // namespace vyd::core
