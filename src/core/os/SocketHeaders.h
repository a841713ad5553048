#pragma once

// The BSD socket calls and types the portable sources of this layer use are the same on both
// systems; only the headers that declare them differ. Included by this layer's sources only.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif
