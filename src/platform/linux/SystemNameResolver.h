// Name lookups through the system resolver (QHostInfo), which runs them on Qt's lookup threads.
#pragma once

#include "platform/NameResolver.h"

namespace tavik {

class SystemNameResolver : public NameResolver {
public:
    // A stop aborts the lookup and throws Cancelled, whether or not an answer had come in.
    Task<QList<QHostAddress>> lookupIPv4(QString host, std::stop_token stop) override;
};

} // namespace tavik
