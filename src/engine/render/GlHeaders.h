#pragma once
// Private to cf_render: the only place that includes the GL API.
#include <GLES3/gl3.h>
