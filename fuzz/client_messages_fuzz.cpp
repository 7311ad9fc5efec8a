// Client frames as the server reads them: a frame decodes or fails with
// ProtocolException, and what decodes encodes to a frame that decodes to the
// same message.
#include "fuzz_check.h"
#include "protocol/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvan;
  ClientMessage message;
  try {
    message = decodeClientMessage(fuzz::text(data, size));
  } catch (const ProtocolException&) {
    return 0;
  }
  const std::string again = encode(message);
  fuzz::check(decodeClientMessage(again) == message, "decode, encode, decode gives the same client message");
  fuzz::check(encode(decodeClientMessage(again)) == again, "a client message encodes to one text");
  return 0;
}
