#pragma once
// The main form's part of the start-up: the floor-plan frame it hosts until the floor plan is
// registered, and the showing of the main form as the page of every new session.
#include "app/App_Start.h"

// Registers the hosted frame class (once) and gives the start options that show the main form.
AppStartOptions MainFormStartOptions();
