#include "lib/commands/answer.h"

#include "base/json_values.h"

namespace tovi::commands {

nlohmann::ordered_json float_answer(float value) { return float_json(value); }

}  // namespace tovi::commands
