// The entry points of halvoren-connections.so: the services over NetworkManager and GIO.
#include "connections/gio_share_service.h"
#include "connections/nm_dial_up_service.h"
#include "connections/service_module.h"

extern "C" __attribute__((visibility("default"))) halvoren::connections::DialUpService*
halvoren_connections_make_dial_up() {
  return new halvoren::connections::NmDialUpService();
}

extern "C" __attribute__((visibility("default"))) halvoren::connections::ShareService*
halvoren_connections_make_shares() {
  return new halvoren::connections::GioShareService();
}
