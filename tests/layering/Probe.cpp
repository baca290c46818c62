// Includes one header from one layer's target: the layer tests build it to show what a layer sees.
#include HOLDOUT_PROBE_HEADER
