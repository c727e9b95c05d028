// Exchange-file state of the instance: current chat, own channel, open files, spy log.
#pragma once

namespace gabbler {

struct ExchangeState {};

}  // namespace gabbler
