/*
 * Defining the destructor out of line gives the interface one home translation unit.
 */
#include "ViewFrame.h"

IViewFrame::~IViewFrame() = default;
