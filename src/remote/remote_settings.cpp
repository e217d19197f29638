#include "vimo/remote/remote_settings.h"

namespace vimo::remote {

records::Status RegisterRemoteRecords(records::RecordRegistry& registry) {
    return registry.Register<RemoteSettings>();
}

}  // namespace vimo::remote
