#include <gtest/gtest.h>

#include "reading/compression.h"
#include "reading/encoding.h"
#include "reading/file_type.h"
#include "reading/transliteration.h"
