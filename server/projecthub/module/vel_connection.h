// The providers of one connection, through which a client reads and changes its database.
// Every call comes from the client's thread, with the database open and the connection's transaction running.
#pragma once

#include "platform/data/provider/remote_data_module.h"

namespace velmora {

class TVelConnectionIB;

class TVelConnection : public TRemoteDataModule {
public:
    // Must not touch the database: a module is also made only to list the names of its providers.
    explicit TVelConnection(TVelConnectionIB& /*connection*/) {}
};

}  // namespace velmora
