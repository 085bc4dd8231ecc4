#pragma once
// Connecting a browser session to its database: a new installation without any data source
// first gets the embedded default database; the session's connection controller (made once
// and kept in the session module's DBConnector) opens the configured data source, or starts
// the connection wizard when none is configured; an opened connection is then upgraded to the
// program's schema version.
class TUniMainModule;

// Whether the session connection is open afterwards. RightToLeft: the language of the
// controller's own messages.
bool ConnectSessionDatabase(TUniMainModule& Module, bool RightToLeft);

// The screen key under which the connection wizard registers its opener.
inline constexpr const char* kConnectionWizardKey = "Select_New_Connection";
