// The terminal front end: the device shown on the controlling terminal. It opens
// the terminal only when there is something to show or ask, so a run that only
// prints or sets colours leaves the terminal's settings untouched.
#pragma once
