// Server frames as the client reads them: a frame decodes, or fails with
// ProtocolException (or, for the rules inside "gameStarted", the rules
// reader's FormatError); what decodes round-trips through the encoder the
// server sends with.
#include "fuzz_check.h"
#include "protocol/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvan;
  ServerMessage message;
  try {
    message = decodeServerMessage(fuzz::text(data, size));
  } catch (const ProtocolException&) {
    return 0;
  } catch (const FormatError&) {
    return 0;
  }
  const std::string again = encode(message);
  fuzz::check(decodeServerMessage(again) == message, "decode, encode, decode gives the same server message");
  fuzz::check(encode(decodeServerMessage(again)) == again, "a server message encodes to one text");

  // What the client does next: seats rotated so that it sits at seat 0, and
  // a request turned into the question its table asks.
  for (int mySeat = 0; mySeat < 3; ++mySeat) {
    try {
      if (const auto* e = std::get_if<GameEventMsg>(&message)) (void)mapSeats(e->event, seatRotation(mySeat));
      if (const auto* r = std::get_if<DecisionRequestMsg>(&message)) {
        const AnyRequest local = mapSeats(r->request, seatRotation(mySeat));
        if (const auto* p = std::get_if<PlayRequest>(&local)) (void)p->toContext(GameRules{});
        if (const auto* w = std::get_if<TakeWidowRequest>(&local)) (void)w->toContext();
      }
    } catch (const ProtocolException&) {
    }
  }
  return 0;
}
