/*
 * Sets up a row of emulated devices and steers them by lines of text. Start builds one of two
 * kinds of device, each with its own helper objects, and lists the serial line of each in lines_;
 * commands about the line itself work through that list alike for both kinds, while others go to
 * the responder, boot loader or audio boards. Devices are numbered from 1 in commands and port
 * names, but the vectors start at 0. Command writes its answer to the stream and returns false
 * when it refuses a line.
 */
#include "tools/korva-emulator/KorvaEmulator.h"

#include <random>

#include "common/Hex.h"
#include "common/StringUtil.h"
#include "devicelink/KelvraSettings.h"

namespace vyd::korva {
namespace {

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) words.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// A missing word gives nothing, just like a number that ParseDecimal refuses, so a command needs a
// single test before it shows its usage.
std::optional<int64_t> Number(const std::vector<std::string>& w, size_t i, int64_t min, int64_t max) {
  if (i >= w.size()) return std::nullopt;
  return ParseDecimal(w[i], min, max);
}

}  // namespace

std::string HexBytes(const Bytes& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    out += ToHex(&bytes[i], 1);
  }
  return out;
}

std::optional<Bytes> ParseHexBytes(std::string_view text) {
  std::string joined;
  for (const std::string& w : Words(text)) {
    std::string_view s = w;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    // Each word is padded on its own before they are joined: 1 0x2 1f gives 01 02 1f. Padding the
    // joined text instead would shift digits between bytes.
    if (s.size() % 2) joined += '0';
    joined += s;
  }
  if (joined.empty()) return std::nullopt;
  return FromHex(joined);
}

// All or nothing: when one device fails to start, those started before it are stopped too, and
// error keeps the reason given by that device.
bool KorvaEmulator::Start(int count, std::string* error) {
  Stop();
  if (kind_ == Kind::Download) {
    for (int i = 0; i < count; ++i) {
      auto d = std::make_unique<DownloadDevice>();
      if (!d->Start(error)) {
        Stop();
        return false;
      }
      loaders_.push_back(std::make_unique<DownloadLoaders>(*d));
      lines_.push_back(&d->Line());
      downloadDevices_.push_back(std::move(d));
    }
    return true;
  }
  for (int i = 0; i < count; ++i) {
    auto r = std::make_unique<KorvaResponder>();
    auto d = std::make_unique<KorvaDevice>();
    // Attached before the line starts, so that the first telegram already finds the responder.
    r->Attach(*d);
    responders_.push_back(std::move(r));
    if (!d->Start(error)) {
      Stop();
      return false;
    }
    lines_.push_back(d.get());
    devices_.push_back(std::move(d));
  }
  // Only the first two devices form a pair; a third and later ones get no partner here.
  if (count >= 2) {
    responders_[0]->SetPartner(responders_[1].get());
    responders_[1]->SetPartner(responders_[0].get());
    responders_[1]->SetRole(Role::Standby);
  }
  return true;
}

void KorvaEmulator::Stop() {
  // All lines are stopped before anything is destroyed, because their threads run callbacks that
  // may reach into responders, partners and loaders. lines_ holds bare pointers and is emptied
  // before the objects it points to go.
  for (KorvaDevice* d : lines_) d->Stop();
  lines_.clear();
  devices_.clear();
  responders_.clear();
  loaders_.clear();
  downloadDevices_.clear();
}

BootLoader& KorvaEmulator::Boot(size_t number) {
  return kind_ == Kind::Download ? Loaders(number).Boot() : Responder(number).Boot();
}

AudioBoards& KorvaEmulator::Boards(size_t number) {
  return kind_ == Kind::Download ? Loaders(number).Boards() : Responder(number).Boards();
}

std::vector<std::string> KorvaEmulator::PortLines() const {
  std::vector<std::string> lines;
  for (size_t i = 0; i < lines_.size(); ++i) lines.push_back(PortName(i + 1) + "=" + lines_[i]->PortPath());
  return lines;
}

bool KorvaEmulator::WritePortSettings() const {
  bool ok = true;
  // The write comes before && ok in the expression, so a port that fails does not keep the later
  // ones from being written.
  for (size_t i = 0; i < lines_.size(); ++i)
    ok = devicelink::WriteKelvraSetting("Ports", PortName(i + 1), lines_[i]->PortPath()) && ok;
  return ok;
}

// Reads an optional device number, a verb and its arguments. The number is taken out of w, so w[1]
// is the first argument either way: 2 drop 3 and drop 3 differ only in the device, 1 being the
// default.
bool KorvaEmulator::Command(std::string_view line, std::ostream& out) {
  std::vector<std::string> w = Words(line);
  if (w.empty()) return true;
  size_t number = 1;
  if (auto n = ParseDecimal(w[0], 1, 99)) {
    number = static_cast<size_t>(*n);
    w.erase(w.begin());
  }
  // A number alone leaves no verb and ends here as well. Past this point Device and the other
  // lookups can rely on the number.
  if (w.empty() || number > lines_.size()) {
    out << "no such device\n";
    return false;
  }
  KorvaDevice& d = Device(number);
  KorvaResponder* r = kind_ == Kind::Library ? &Responder(number) : nullptr;
  const std::string verb = ToLowerAscii(w[0]);
  auto count = [&](size_t i) { return Number(w, i, 0, 1000000); };
  auto fail = [&](const char* usage) {
    out << "usage: " << usage << "\n";
    return false;
  };
  const std::string name = PortName(number);

  if (verb == "drop") {
    auto n = count(1);
    if (!n) return fail("drop N");
    d.DropTelegrams(static_cast<int>(*n));
    out << name << ": the next " << *n << " telegrams are lost\n";
  } else if (verb == "dropack") {
    auto n = count(1);
    if (!n) return fail("dropack N");
    d.DropAcks(static_cast<int>(*n));
    out << name << ": the acknowledgements of the next " << *n << " telegrams are lost\n";
  } else if (verb == "nak") {
    auto n = count(1);
    if (!n) return fail("nak N");
    d.RefuseTelegrams(static_cast<int>(*n));
    out << name << ": the next " << *n << " telegrams are answered with code 2\n";
  } else if (verb == "ack") {
    auto code = Number(w, 1, 0, 255);
    auto n = count(2);
    if (!code || !n) return fail("ack CODE N");
    // Code 0 makes the device send no acknowledgement at all, while the telegrams still count as
    // acknowledged.
    d.AnswerCode(static_cast<uint8_t>(*code), static_cast<int>(*n));
    out << name << ": the next " << *n << " telegrams are answered with code " << *code << "\n";
  } else if (verb == "corrupt") {
    auto n = count(1);
    if (!n) return fail("corrupt N");
    d.CorruptFrames(static_cast<int>(*n));
    out << name << ": the next " << *n << " frames go out with a wrong CRC\n";
  } else if (verb == "faults") {
    auto percent = Number(w, 1, 0, 100);
    // A seed left out means 1, but one that was typed and cannot be read is an error and does not
    // fall back to 1. The gap of split works the same way.
    auto seed = w.size() > 2 ? Number(w, 2, 0, 0xFFFFFFFF) : std::optional<int64_t>(1);
    if (!percent || !seed) return fail("faults PERCENT [SEED]");
    d.SetFaultRate(static_cast<unsigned>(*percent), static_cast<uint32_t>(*seed));
    if (*percent == 0)
      out << name << ": no faults on the line\n";
    else
      out << name << ": about " << *percent << " in 100 telegrams are lost or corrupted on the line\n";
  } else if (verb == "delay") {
    auto ms = Number(w, 1, 0, 600000);
    if (!ms) return fail("delay MS");
    d.DelayAcks(static_cast<uint32_t>(*ms));
    out << name << ": acknowledgements go out " << *ms << " ms late\n";
  } else if (verb == "hold") {
    d.HoldAcks();
    out << name << ": acknowledgements are held\n";
  } else if (verb == "release") {
    d.ReleaseAcks();
    out << name << ": held acknowledgements go out\n";
  } else if (verb == "split") {
    auto n = count(1);
    auto gap = w.size() > 2 ? Number(w, 2, 0, 60000) : std::optional<int64_t>(20);
    if (!n || !gap) return fail("split N [GAP]");
    d.SplitFrames(static_cast<size_t>(*n), static_cast<uint32_t>(*gap));
    out << name << ": frames go out in pieces of " << *n << " bytes\n";
  } else if (verb == "noise") {
    Bytes bytes;
    if (w.size() == 3 && ToLowerAscii(w[1]) == "random") {
      auto n = Number(w, 2, 1, 4096);
      if (!n) return fail("noise HEX | noise random N");
      std::mt19937 gen(std::random_device{}());
      bytes.resize(static_cast<size_t>(*n));
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(gen());
    } else {
      // The bytes are read from the line as typed, behind the verb, so a device number in front is
      // left out: 2 noise 5 1f sends 05 1f. w[0] keeps the typed case, or find would miss it.
      auto parsed = ParseHexBytes(line.substr(line.find(w[0]) + w[0].size()));
      if (!parsed) return fail("noise HEX | noise random N");
      bytes = *parsed;
    }
    d.SendNoise(bytes);
    out << name << " > " << HexBytes(bytes) << "\n";
  } else if (verb == "silent") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("silent on|off");
    d.SetSilent(w[1] == "on");
    out << name << ": " << (w[1] == "on" ? "answers nothing" : "answers again") << "\n";
  } else if (verb == "send") {
    auto parsed = ParseHexBytes(line.substr(line.find(w[0]) + w[0].size()));
    // Byte 4 holds the length in one byte, hence the limit of 255. It is set here as well as in
    // Send, so that the bytes shown are those sent: 01 02 03 04 00 05 becomes 01 02 03 04 06 05.
    if (!parsed || parsed->size() < 6 || parsed->size() > 255) return fail("send HEX (6 to 255 bytes)");
    (*parsed)[4] = static_cast<uint8_t>(parsed->size());
    d.Send(*parsed);
    out << name << " > " << HexBytes(*parsed) << "\n";
  } else if (verb == "hangup") {
    // The device stays in the list, so later commands still find it and status still shows its
    // history, but its line is down until the next Start.
    d.HangUp();
    out << name << ": hung up\n";
  } else if ((verb == "role" || verb == "alarm" || verb == "missing" || verb == "echo" || verb == "sync" ||
              verb == "line" || verb == "settings") &&
             !r) {
    // r is null for these devices, and the branches for these verbs use it unchecked. A new
    // command that needs r has to be named in the condition above.
    out << name << ": " << verb << " is not a command of the download program's devices\n";
    return false;
  } else if (verb == "alarm" && w.size() >= 3) {
    // alarm N on|off [ADDRESS]: a system alarm 1..40, or alarm 45..68 of the encoder at
    // that (hex) address
    const auto n = Number(w, 1, 1, 99);
    // With three words the alarm is a system alarm; with four the last is the address, one hex
    // byte. Shorter forms such as alarm on are taken by the shared on/off branch further down.
    const std::optional<Bytes> address = w.size() == 4 ? ParseHexBytes(w[3]) : std::nullopt;
    if (!n || (w[2] != "on" && w[2] != "off") || w.size() > 4 || (w.size() == 4 && (!address || address->size() != 1)))
      return fail("alarm on|off, alarm N on|off (system alarm 1 to 40), alarm N on|off ADDRESS (encoder alarm 45 to 68)");
    const bool on = w[2] == "on";
    const bool done = address ? r->SetEncoderAlarm((*address)[0], static_cast<int>(*n), on)
                              : r->SetSystemAlarm(static_cast<int>(*n), on);
    if (!done)
      return fail(address ? "alarm N on|off ADDRESS: N 45 to 68, ADDRESS an encoder's (hex)"
                          : "alarm N on|off: N 1 to 40 (45 to 68 with an encoder's address)");
    out << name << ": " << r->Describe() << "\n";
  } else if (verb == "sync") {
    const std::optional<Bytes> address = w.size() == 3 ? ParseHexBytes(w[1]) : std::nullopt;
    // SetSynchronous stands last in the condition, so it runs only once the words are right, and
    // its refusal shows the same usage.
    if (!address || address->size() != 1 || (w[2] != "on" && w[2] != "off") || !r->SetSynchronous((*address)[0], w[2] == "on"))
      return fail("sync ADDRESS on|off (an encoder's address, hex)");
    out << name << ": " << r->Describe() << "\n";
  } else if (verb == "line") {
    // A wrong number of words leaves input empty, which matches no line and ends the test before
    // w[2] is read.
    const std::string input = w.size() == 3 ? ToLowerAscii(w[1]) : "";
    if ((input != "e1" && input != "hsd" && input != "lsd") || (w[2] != "ok" && w[2] != "fail"))
      return fail("line e1|hsd|lsd ok|fail");
    r->SetLineFailed(input == "e1" ? LineInput::E1 : input == "hsd" ? LineInput::Hsd : LineInput::Lsd, w[2] == "fail");
    out << name << ": " << r->Describe() << "\n";
  } else if (verb == "settings") {
    out << name << ": " << r->DescribeSettings();
  } else if (verb == "role") {
    if (w.size() != 2 || (w[1] != "active" && w[1] != "standby")) return fail("role active|standby");
    r->SetRole(w[1] == "active" ? Role::Active : Role::Standby);
    out << name << ": " << w[1] << "\n";
  } else if (verb == "alarm" || verb == "missing" || verb == "echo") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail((verb + " on|off").c_str());
    const bool on = w[1] == "on";
    if (verb == "alarm") r->SetAlarm(on);
    if (verb == "missing") r->SetMissingKeepAlive(on);
    if (verb == "echo") r->SetTransportEcho(on);
    out << name << ": " << r->Describe() << "\n";
  } else if (verb == "hardware") {
    auto type = Number(w, 1, 0, 255);
    if (!type) return fail("hardware N (0 to 255)");
    // For a library device the type goes to its responder, for a download device to unit 0 alone.
    const auto h = static_cast<uint8_t>(*type);
    if (r)
      r->SetHardwareType(h);
    else
      Download(number).UpdateUnit(0, [h](DownloadUnitModel& u) { u.hardwareType = h; });
    out << name << ": hardware type " << *type << "\n";
  } else if (verb == "boot") {
    // boot alone changes nothing and shows the state. A known word with the wrong count of
    // arguments matches no case and falls through to the usage.
    BootLoader& boot = Boot(number);
    const std::string what = w.size() > 1 ? ToLowerAscii(w[1]) : "";
    if (what == "sign" && w.size() == 3 && (w[2] == "A" || w[2] == "S" || w[2] == "B" || w[2] == "none")) {
      boot.SetSign(w[2] == "none" ? 0 : static_cast<uint8_t>(w[2][0]));
    } else if (what == "steps" && w.size() == 3 && Number(w, 2, 0, 255)) {
      boot.SetSteps(static_cast<int>(*Number(w, 2, 0, 255)));
    } else if (what == "blocks" && w.size() == 3) {
      boot.PlanBlockAnswers(w[2]);
    } else if (what == "program" && w.size() >= 3) {
      if (ToLowerAscii(w[2]) == "default") {
        boot.SetProgramAnswer(std::nullopt);
      } else {
        auto parsed = ParseHexBytes(line.substr(line.find(w[1]) + w[1].size()));
        if (!parsed) return fail("boot program HEX|default");
        boot.SetProgramAnswer(*parsed);
      }
    } else if (!what.empty()) {
      return fail("boot sign A|S|B|none, boot steps N, boot blocks ANSWERS (y x - ...), boot program HEX|default");
    }
    out << name << ": " << boot.Describe() << "\n";
  } else if (verb == "boards") {
    AudioBoards& boards = Boards(number);
    const std::string what = w.size() > 1 ? ToLowerAscii(w[1]) : "";
    if (what == "silent" && w.size() == 3) {
      if (ToLowerAscii(w[2]) == "off") {
        boards.SilenceOperation(std::nullopt);
      } else {
        auto op = ParseHexBytes(w[2]);
        if (!op || op->size() != 1) return fail("boards silent OP (hex)|off");
        boards.SilenceOperation((*op)[0]);
      }
    } else if (what == "lose" && w.size() == 3 && count(2)) {
      boards.LoseAnswers(static_cast<int>(*count(2)));
    } else if (!what.empty()) {
      return fail("boards silent OP|off, boards lose N");
    }
    out << name << ": " << boards.Describe() << "\n";
  } else if (verb == "status") {
    // Lists every device whatever number was given, though that number must exist. Start adds one
    // entry per device to each vector of a kind, so index i means the same device in lines_,
    // responders_ and loaders_.
    for (size_t i = 0; i < lines_.size(); ++i) {
      out << PortName(i + 1) << "=" << lines_[i]->PortPath() << ", " << lines_[i]->History().size()
          << " telegrams received, ";
      if (kind_ == Kind::Library)
        out << responders_[i]->Describe() << "; ";
      else
        out << "download device; " << loaders_[i]->S0().Describe() << "; ";
      out << Boot(i + 1).Describe() << "; " << Boards(i + 1).Describe() << "\n";
    }
  } else {
    out << "unknown command: " << w[0] << "\n";
    return false;
  }
  return true;
}

}  // namespace vyd::korva
