#pragma once
// The actions of the five TTL inputs of the parallel port: for each input, what a rising
// and what a falling edge start. The document keeps five (inputs 1 to 5 on the connector
// pins 10, 11, 12, 13 and 15) and reads and writes them with the program settings, one
// section per edge: "TtlInput\<n>P" (rising) and "TtlInput\<n>N" (falling), each with the
// action code "TIA" and its parameter "Parameter".
#include <cstdint>
#include <string>
#include <vector>

#include "mainprogram/config/ProgramContext.h"

namespace vyd::mainprogram {

// The conditional-FIG inputs of the parallel port as the program settings ("FIG") hold
// them: the input and output switches, the port, the mode (1: one setting per pin; any
// other: the three masks over the seven-bit input pattern), the pin settings and the
// debug switch of the library.
struct FigInputSettings {
  int figI = 0;
  int figO = 0;
  int port = 0x378;
  int mode = 1;
  uint8_t mask0 = 127;
  uint8_t mask1 = 0;
  uint8_t maskN = 0;
  uint8_t pin10 = 0;
  uint8_t pin11 = 0;
  uint8_t pin12 = 0;
  uint8_t pin13 = 0;
  uint8_t pin15 = 0;
  int debug = 0;
  bool operator==(const FigInputSettings&) const = default;
};

// The output side: the two switches and the condition byte of each of the five outputs.
struct FigOutputSettings {
  int figI = 0;
  int figO = 0;
  uint8_t cond[5] = {0, 0, 0, 0, 0};
  bool operator==(const FigOutputSettings&) const = default;
};

class CTtlEdgeAction {
 public:
  // 0 none ("-"), 1 reconfiguration.
  static constexpr int kNone = 0;
  static constexpr int kReconfiguration = 1;

  void Load(IProgramProfile& profile, const std::string& section);
  void Save(IProgramProfile& profile, const std::string& section) const;
  // The parameter of a reconfiguration: "profile|configuration " and each FIG file's name
  // followed by a blank.
  static std::string MakeReconfigurationParameter(const std::string& profile, const std::string& configuration,
                                                  const std::vector<std::string>& figFiles);
  // The text of an action code in the dialog ("-", "Reconfiguration").
  static const char* ActionText(int action);

  int m_nAction = kNone;
  // For a reconfiguration "profile|configuration " and each FIG file name with a blank.
  std::string m_strParameter;
  bool operator==(const CTtlEdgeAction&) const = default;
};

class CTtlInputSettings {
 public:
  explicit CTtlInputSettings(int16_t input = -1, int16_t pin = -1) : m_nInput(input), m_nPin(pin) {}

  // The rising or the falling action is not "none".
  bool HasAction() const;
  // The action of that edge when the number is this input's and its code is not 0.
  const CTtlEdgeAction* GetEdgeAction(int input, bool rising) const;

  void Load(IProgramProfile& profile);
  void Save(IProgramProfile& profile) const;
  std::string RisingSection() const;
  std::string FallingSection() const;

  int16_t m_nInput;
  int16_t m_nPin;
  CTtlEdgeAction m_rising;
  CTtlEdgeAction m_falling;
  bool operator==(const CTtlInputSettings&) const = default;
};

}  // namespace vyd::mainprogram
