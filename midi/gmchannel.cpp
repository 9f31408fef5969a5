/*
 * Gives gGmChannels its single definition, 1024 zeroed bytes of static storage.
 */
#include "gmchannel.h"

TGmChannel gGmChannels[GM_CHANNELS] = {};
