#pragma once

#include <boost/json.hpp>

#include "app/AppServices.h"
#include "app/CommandTable.h"
#include "engine/net/HttpClient.h"

namespace sw::app {

// `http_request`: performs a request for the page on the shared client, for hosts of the relay
// list only, and answers the record {status, statusText, headers, bodyBase64}.
// `relay_probe_address`: the address the page's start-up probe asks through the relay, Discord's
// account read on the endpoints the host uses.
void registerRelayCommand(CommandTable& table, const AppServices& services);

// The command itself, for arguments the table has already checked.
CommandResult relayHttpRequest(const net::HttpClient& http, const boost::json::object& args);

}  // namespace sw::app
