/*
 * Gives the root class's virtual destructor one out-of-line definition.
 */
#include "platform/UObject.h"

TObject::~TObject() = default;
