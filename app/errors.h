#pragma once
#include "platform/errors.h" // moved; kept so that includes written before the move still build
