#pragma once
// What the FIG-encoding program uses of the profile database (the local server Kestrin,
// bus name com.vandrel.Kestrin) and of one of its profile objects: the few calls of the
// profile checks (SppCheck.h), behind interfaces of their own so that the checks can run
// against the real server (KestrinBusClient.h) or against a fake in tests.
//
// Texts are the station's byte strings in Windows-1252; on their way to and from the
// server they are carried as Unicode by the bus glue (common/QtText.h), so a character
// the code page has no byte for arrives as '?'. Every call returns the status of the
// server's method (S_OK, or the failure it reported, or the bus's failure when the server
// could not be reached).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Status.h"

namespace vyd::figencoding {

using platform::HRESULT;

// One row of Get_Valid_IDs: (first id, last id) of an allocated range, or (cluster id,
// announcement-type flags) for the kind "CLUSTER". Ids are 32-bit values bit for bit.
using IdRow = std::array<int32_t, 2>;

// One profile object of the database (the server's IProviderProfile).
class IProviderProfile {
 public:
  virtual ~IProviderProfile() = default;
  // The 64-bit mask of the blocked extensions of a FIG type, split into its high and low
  // 32 bits (bit e of the low part: extension e blocked); both 0 when the profile blocks
  // nothing of the type.
  virtual HRESULT Get_FIGBLCK(uint16_t PFIGType, uint32_t* PFIGExtHigh, uint32_t* PFIGExtLow) = 0;
  // The rows of an id kind ("SUB", "DS", "LIH", "LIS", "LNH", "LNS" or "CLUSTER") and
  // their number (0 when there are none). A failure when the answer is not as many rows
  // of two values as its number says.
  virtual HRESULT Get_Valid_IDs(const std::string& PType, std::vector<IdRow>* PIds, uint32_t* PNumber) = 0;
};

// The profile database (the server's IKestrin), as far as the profile checks call it.
class IKestrinClient {
 public:
  virtual ~IKestrinClient() = default;
  // "CURRENT" gives the current profile, any other name the stored profile of that name;
  // E_FAIL and a null profile when there is none.
  virtual HRESULT Get_Profile(const std::string& PName, std::shared_ptr<IProviderProfile>* PProfile) = 0;
  // Builds a profile from the RESOURC block text and keeps it under the name.
  virtual HRESULT InsertProfile(const std::string& ProfileName, const std::string& ProfileSTI) = 0;
  // The stored ensemble global data text.
  virtual HRESULT Get_EGD(std::string* EGD) = 0;
  // Replaces the stored ensemble global data text (an empty text clears it).
  virtual HRESULT Set_EGD(const std::string& EGD) = 0;
  // Shows the profile (one that Get_Profile gave) in the database's profile view, which
  // opens after the call has returned; E_FAIL when the object is no profile of the
  // database.
  virtual HRESULT ShowProfile(const std::shared_ptr<IProviderProfile>& PSPP) = 0;
  // The database drops its event connections and every profile it holds.
  virtual HRESULT ShutDown() = 0;
};

// Makes the connection to the profile database; a failure status (and no client) when
// the server is not registered or cannot be started.
using KestrinFactory = std::function<HRESULT(std::shared_ptr<IKestrinClient>*)>;

}  // namespace vyd::figencoding
