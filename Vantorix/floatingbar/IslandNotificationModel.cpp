#include "floatingbar/IslandNotificationModel.h"

#include "moc_IslandNotificationModel.cpp"
