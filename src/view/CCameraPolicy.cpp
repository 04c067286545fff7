#include "view/CCameraPolicy.h"

const char CCameraPolicy::TYPEID[] = "CCameraPolicy::TYPEID";
const char CCameraPolicy::TYPEID_FREE_LOCK_ON[] = "CCameraPolicy_FreeLockOn::TYPEID";
const char CCameraPolicy::TYPEID_FREE_LOOK_FROM[] = "CCameraPolicy_FreeLookFrom::TYPEID";
