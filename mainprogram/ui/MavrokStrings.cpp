/*
 * Serves the main program's texts by number and its byte resources by name and type. The texts sit
 * in a constant table that is compiled in, so they need no set-up and no lock. The byte resources
 * start out empty, in a map that AddMavrokResource fills and FindMavrokResource reads, both under
 * one mutex. A resource can therefore be found only after some other code has added it, while a
 * text is there from the start. Both lookups hand out copies, so a caller holds nothing that
 * points into the shared state.
 */
#include "mainprogram/ui/MavrokStrings.h"

#include <map>
#include <mutex>
#include <utility>

namespace vyd::mainprogram {
namespace {

// One row of the table. The texts carry two styles of placeholder: printf ones such as %d and %s
// (7011, 7022) and numbered ones such as %1 (7032, 32778). The caller has to fill a text with the
// formatter that fits its style. For the printf style the order and types of the placeholders are
// a contract with the caller, so rewording a text must not reorder them.
struct Entry {
  // Has to be unique within the table: the lookup stops at the first match, so a second row with
  // the same number would not be reached.
  int id;
  // Points to a string literal, which lives as long as the process. The lookup builds its string
  // from this bare pointer, so a text ends at its first zero byte.
  const char* text;
};

// The table, in the order of the ids. The rich-text messages are RTF documents with
// CR LF between their lines.
constexpr Entry kStrings[] = {
    {112,
     "Configuration"},
    {128,
     "Mavrok\n\nMK\nMKC Type (*.MKC)\n.MKC\nMavrok.Document\nConfig Document"},
    {136,
     "Korva Scheduler\n\n\nSCL Type (*.SCL)\n.SCL\nScheduler.Document\nScheduler Document"},
    {5999,
     "You will not be able to receive\nerror messages, because you do not\nhave a control file backchannel!"},
    {7006,
     "The entered stream name is not unique. Please enter a different one !"},
    {7011,
     "Waiting for the status of the encoders.\nIt takes not more than %d %s."},
    {7015,
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\fswiss\\fprq2\\fcharset0 MS Sans Serif;}}\r\n"
     "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
     "\\uc1\\pard\\cf1\\ulnone\\f0\\fs16 \r\n"
     "The FIG File does not exist!\\par\r\n"
     "\\par\r\n"
     "Should the new FIG File be a \\b static\\b0  or \\b conditional\\b0  FIG File ?\\par\r\n"
     "}"},
    {7019,
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\fswiss\\fprq2\\fcharset0 MS Sans Serif;}}\r\n"
     "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
     "\\uc1\\pard\\cf1\\ulnone\\f0\\fs16 \r\n"
     "The \\b configuration\\b0  you want to reconfigure \\b is not defined\\b0  in the \\b current profile\\b0 .\\par\r\n"
     "\\par\r\n"
     "Please convert it into the \\b current profile\\b0  before you start the reconfiguration again.\\par\r\n"
     "}"},
    {7020,
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\fswiss\\fprq2\\fcharset0 MS Sans Serif;}}\r\n"
     "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
     "\\uc1\\pard\\cf1\\ulnone\\f0\\fs16 \r\n"
     "\\b Problem\\b0 :\\par\r\n"
     "\\pard\\li284 There is no connection to the Service Multiplexer\\par\r\n"
     "\\pard\\par\r\n"
     "\\b Possible Reasons\\b0 :\\par\r\n"
     "\\pard\\li284 - The PC is not connected with the Service Multiplexer\\par\r\n"
     "\\li568 -> Connect the Service Multiplexer with the PC and press \"Retry\"\\par\r\n"
     "\\li284 - It is the wrong COM port selected\\par\r\n"
     "\\li568 -> Press \"Setup\" to select the right COM port\\par\r\n"
     "\\li284 - The Service Multiplexer is configured with a different baud rate\\par\r\n"
     "\\li568 -> Press \"Baud Rate\" to change the baud rate\\par\r\n"
     "\\li284 - You want to work offline ( without a Service Multiplexer )\\par\r\n"
     "\\li568 -> Press \"Offline\" to start the Mavrok\\par\r\n"
     "}"},
    {7021,
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\fswiss\\fprq2\\fcharset0 MS Sans Serif;}}\r\n"
     "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
     "\\uc1\\pard\\cf1\\ulnone\\f0\\fs16 \r\n"
     "The item \\b %s\\b0  starts at the\\par\r\n"
     "same time (\\b %s\\b0 ) as the item \\b %s\\b0 .\\par\r\n"
     "Please change the time of one item.\\par\r\n"
     "}"},
    {7022,
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\fswiss\\fprq2\\fcharset0 MS Sans Serif;}}\r\n"
     "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
     "\\uc1\\pard\\cf1\\ulnone\\f0\\fs16 \r\n"
     "Between the item \\b %s\\b0  starting at \\b %s\\b0\\par\r\n"
     "and the item \\b %s\\b0  starting at \\b %s\\b0\\par\r\n"
     "is not enough time.\\par\r\n"
     "Between two items there have to be at least \\par\r\n"
     "\\b %d seconds\\b0 .\\par\r\n"
     "Please change the time of one item.\\par\r\n"
     "}"},
    {7023,
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\fswiss\\fprq2\\fcharset0 MS Sans Serif;}}\r\n"
     "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
     "\\uc1\\pard\\cf1\\ulnone\\f0\\fs16 \r\n"
     "There is only place for \\b %d\\b0  Fig Files on the ZUDE but the \\par\r\n"
     "item \\b %s\\b0  starting at \\b %s\\b0 uses \\b %d\\b0  Fig Files\\par\r\n"
     "and the item \\b %s\\b0  \\par\r\n"
     "starting at \\b %s\\b0  uses \\b %d\\b0  Fig Files ( \\b %d\\b0  Fig Files to much). \\par\r\n"
     "Please reduce the number of used Fig Files of the second item.\\par\r\n"
     "}"},
    {7024,
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
     "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
     "\\uc1\\pard\\cf1\\ulnone\\f0\\fs20 \r\n"
     "The COM Port \\b COM%d\\b0  is not free.\\par\r\n"
     "Please choose a different one.\\par\r\n"
     "}"},
    {7027,
     "Closing the Service Controller Software\n\nPlease wait."},
    {7030,
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\fswiss\\fprq2\\fcharset0 MS Sans Serif;}}\r\n"
     "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
     "\\uc1\\pard\\cf1\\ulnone\\f0\\fs16 \r\n"
     "Try connecting to ZUDE again without changing the configuration ?\\par\r\n"
     "}"},
    {7031,
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
     "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
     "\\uc1\\pard\\cf1\\ulnone\\f0\\fs20 \r\n"
     "The COM Ports \\b COM%d\\b0  and \\b COM%d\\b0  are not free.\\par\r\n"
     "Please choose different ones.\\par\r\n"
     "}"},
    {7032,
     "Please enter a valid stream id between %1 and 0x%2."},
    {32778,
     "It is not possible to load %1 !"},
    {32781,
     "You cannot change the type of a stream!"},
    {32783,
     "not selected"},
    {32786,
     "Cannot initialize %1 !"},
    {32791,
     "The value entered must be divisible by 8 !"},
    {32797,
     "You have to enter a coding mode !"},
    {32798,
     "You have to select a MPEG Codec !\n"},
    {32808,
     "not connected"},
    {32809,
     "connected"},
    {32810,
     "You entered an illegal hex number !"},
    {32824,
     "Waiting for the adresslist of the encoders. \rIt takes about %d %s. \rPlease wait"},
    {32830,
     "Waiting for initialization and settings of the KORVA.\rIt takes up to %d %s.\rPlease wait."},
    {32836,
     "Waiting for end of storing the settings in the KORVA.\rIt takes up to %d %s.\rPlease wait."},
    {32837,
     "This will cause a short interruption of the audio signal.\nAre you sure ?"},
    {32841,
     "Waiting for the requested MCI configuration from the Ensemble Provider.\nIt takes about %d %s."},
    {59143,
     "not connected"},
    {59144,
     "Enc. err"},
    {59145,
     "Inp. err"},
    {59146,
     "ZUDE err"},
};

// Keeps the map and the mutex that guards it in one object, so that neither can be reached before
// the other exists.
struct Resources {
  // Held for the whole of a lookup or an addition, including the copying of the bytes that a
  // lookup returns.
  std::mutex mutex;
  // The key is the name first and the type second, compared byte by byte, so names that differ
  // only in case are different resources and one name may occur once for each type. The value is
  // used as a plain byte container and may hold zeros.
  std::map<std::pair<std::string, std::string>, std::string> bytes;
};
// Gives the one shared instance, built at the first call. C++ makes sure that threads arriving
// together build it just once, and static initialisers elsewhere may add resources without
// depending on the order in which source files are initialised.
Resources& TheResources() {
  // Because the object is not destroyed at exit, destructors of other static objects can still
  // look up a resource without meeting a dead mutex or map.
  static auto* r = new Resources;  // used until the process ends
  return *r;
}

}  // namespace

// Copies the text of the first row with the id: 32783 gives "not selected", while 32784 has no row
// and gives nullopt. A caller that needs a plain string must choose its own substitute for
// nullopt.
std::optional<std::string> LoadMavrokString(int id) {
  // A linear search, so the result does not rest on the rows being sorted.
  for (const Entry& e : kStrings)
    if (e.id == id) return std::string(e.text);
  return std::nullopt;
}

std::optional<std::string> FindMavrokResource(std::string_view name, std::string_view type) {
  Resources& r = TheResources();
  // Taken before the search, since an addition from another thread may restructure the map while
  // find walks through it.
  std::lock_guard<std::mutex> g(r.mutex);
  // The order of the pair must match the one in AddMavrokResource, or nothing would be found.
  auto it = r.bytes.find({std::string(name), std::string(type)});
  if (it == r.bytes.end()) return std::nullopt;
  // The return value is built before the guard is released, so a later replacement of the entry
  // cannot disturb this copy.
  return it->second;
}

// Takes the bytes by value, so a caller can move a large resource in without copying it. The two
// views are copied into the key and need to stay valid only during the call.
void AddMavrokResource(std::string_view name, std::string_view type, std::string bytes) {
  Resources& r = TheResources();
  std::lock_guard<std::mutex> g(r.mutex);
  // The index operator creates a missing entry and reaches an existing one, so a second addition
  // under the same name and type replaces the earlier bytes without any report.
  r.bytes[{std::string(name), std::string(type)}] = std::move(bytes);
}

}  // namespace vyd::mainprogram
