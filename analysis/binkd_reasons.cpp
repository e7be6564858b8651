#include "analysis/binkd_reasons.h"

#include <array>

#include "frame/text.h"

namespace zelto {

namespace {

// Where a message's own text is: behind its fixed start, behind a fixed word
// inside it, the whole message (binkd's words with an address), or only
// binkd's fixed words (the message quotes what a remote sent as password).
enum class TextAt : std::uint8_t { kBehindStart, kBehindWord, kWhole, kFixed };

struct FailureMessage {
  std::string_view start;  // upper-case; the message begins with it
  std::string_view word;   // upper-case; the message holds it behind start ("" : any)
  LinkReason reason;
  TextAt textAt;
  std::string_view fixed = {};  // the text of kFixed
};

using enum LinkReason;

// The messages of binkd 1.0 and 1.1 that end a call or a session in failure,
// as binkd writes them under "?" (or "!"). A remote's error (M_ERR, written
// "rerror: TEXT") and its busy answer (M_BSY) are classified by their text
// separately. Messages that binkd writes at level 1 but that let the
// session go on ("skipping FILE", "unexpected password from the remote",
// "Warning: remote set UNSECURE session") are none of these.
constexpr std::array kMessages{
    // The call reached nobody: binkd 1.1 names each address tried in vain,
    // binkd before 1.1 (and 1.1 when no address could be tried) says it once.
    FailureMessage{"CONNECTION TO ", " FAILED: ", kNoConnect, TextAt::kBehindWord},
    FailureMessage{"CONNECTION TO ", " FAILED", kNoConnect, TextAt::kWhole},
    FailureMessage{"UNABLE TO CONNECT: ", "", kNoConnect, TextAt::kBehindStart},
    FailureMessage{"UNABLE TO CONNECT", "", kNoConnect, TextAt::kWhole},
    // "`PASSWORD-OR-DIGEST': incorrect password": the caller's password was
    // wrong. What it sent stays out of every text.
    FailureMessage{"`", "': INCORRECT PASSWORD", kWrongPassword, TextAt::kFixed,
                   "incorrect password"},
    FailureMessage{"INCONSISTENT PWD SETTINGS", "", kWrongPassword, TextAt::kWhole},
    // This node or the remote was busy with the same addresses.
    FailureMessage{"GOT M_BSY: ", "", kBusy, TextAt::kBehindStart},
    FailureMessage{"SECURE AKA ", " BUSY", kBusy, TextAt::kWhole},
    FailureMessage{"NO AKAS IN COMMON DOMAINS OR ALL AKAS ARE BUSY", "", kBusy, TextAt::kWhole},
    FailureMessage{"TOO MANY SERVERS", "", kBusy, TextAt::kWhole},
    // The addresses did not fit: not the node called, not from its IP.
    FailureMessage{"CALLED ", "REMOTE HAS NO SUCH AKA", kNotAllowed, TextAt::kWhole},
    FailureMessage{"REMOTE PASSED BAD ADDRESS", "", kNotAllowed, TextAt::kWhole},
    FailureMessage{"ADDR: ", "(NOT FROM ALLOWED REMOTE", kNotAllowed, TextAt::kWhole},
    FailureMessage{"ADDR: ", "(UNRESOLVABLE)", kNotAllowed, TextAt::kWhole},
    FailureMessage{"REMOTE IP CHECK FAILED", "", kNotAllowed, TextAt::kWhole},
    FailureMessage{"ALL AKAS WAS REMOVED AS SHARED", "", kNotAllowed, TextAt::kWhole},
    // The remote fell silent for binkd's nettimeout.
    FailureMessage{"TIMEOUT!", "", kTimeout, TextAt::kFixed, "timeout"},
    // The connection broke under the session.
    FailureMessage{"RECV: ", "", kCutOff, TextAt::kBehindStart},
    FailureMessage{"SEND: ", "", kCutOff, TextAt::kBehindStart},
    FailureMessage{"SELECT: ", "", kCutOff, TextAt::kBehindStart},
    // Failures of this node's own side or of the protocol.
    FailureMessage{"CALLER DOES NOT SUPPORT MD5", "", kOther, TextAt::kWhole},
    FailureMessage{"WRITE ERROR: ", "", kOther, TextAt::kWhole},
    FailureMessage{"CANNOT FCLOSE(", "", kOther, TextAt::kFixed, "cannot close a received file"},
    FailureMessage{"FSEEK: ", "", kOther, TextAt::kWhole},
    FailureMessage{"DECOMPRESS ", " ERROR ", kOther, TextAt::kFixed, "decompression error"},
    FailureMessage{"CAN'T INIT DECOMPRESS", "", kOther, TextAt::kWhole},
    FailureMessage{"RCVD ", " EXTRA BYTES!", kOther, TextAt::kWhole},
    FailureMessage{"UNKNOWN MSG TYPE FROM REMOTE", "", kOther, TextAt::kWhole},
    FailureMessage{"ZERO LENGTH COMMAND FROM REMOTE", "", kOther, TextAt::kWhole},
    FailureMessage{"CANNOT SKIP ND-STATUS", "", kOther, TextAt::kWhole},
    FailureMessage{"GET: ", "", kOther, TextAt::kWhole},
    FailureMessage{"BOTH GZ AND BZ2 EXTRAS", "", kOther, TextAt::kWhole},
    FailureMessage{"ABORTED BY PERL", "", kOther, TextAt::kWhole},
    FailureMessage{"CALL ABORTED BY PERL", "", kOther, TextAt::kWhole},
};

// What a remote's error text (M_ERR) says; binkd's own are "Bad password",
// "Bad address", "Bad source IP", "Bad remote IP", other mailers word them
// alike ("Incorrect password", "Password mismatch", "Unknown address").
LinkReason RemoteErrorReason(std::string_view error) {
  if (HasKeyword(error, "PASSWORD") || HasKeyword(error, "PWD")) return kWrongPassword;
  if (HasKeyword(error, "BUSY")) return kBusy;
  if (HasKeyword(error, "ADDRESS") || HasKeyword(error, " IP") || HasKeyword(error, "AKA") ||
      HasKeyword(error, "NOT ALLOWED") || HasKeyword(error, "UNKNOWN"))
    return kNotAllowed;
  return kOther;
}

}  // namespace

BinkdFailure BinkdFailureOf(std::string_view text) {
  if (StartsWithKeyword(text, "RERROR: ")) {
    const std::string_view error = text.substr(8);
    return {RemoteErrorReason(error), error};
  }
  for (const FailureMessage& message : kMessages) {
    if (!StartsWithKeyword(text, message.start)) continue;
    std::size_t word = message.start.size();
    if (!message.word.empty()) {
      const int at = PosOfKeyword(text.substr(message.start.size()), message.word);
      if (at == 0) continue;
      word += static_cast<std::size_t>(at - 1);
    }
    switch (message.textAt) {
      case TextAt::kBehindStart:
        return {message.reason, text.substr(message.start.size())};
      case TextAt::kBehindWord:
        return {message.reason, text.substr(word + message.word.size())};
      case TextAt::kWhole:
        return {message.reason, text};
      case TextAt::kFixed:
        return {message.reason, message.fixed};
    }
  }
  return {};
}

std::string LinkReasonText(std::string_view text) {
  std::string kept(text.substr(0, kLinkReasonTextLimit));
  for (char& c : kept) {
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return kept;
}

}  // namespace zelto
