# Runs the battle runner and checks what it prints. Invoked by ctest as
#   cmake -DBATTLE=<runner> -DCHECK=<check> [-DWORK=<scratch dir>] -P RunBattle.cmake
# CHECK:
#   skirmish     the Skirmish battle ends with a winner, the loser wiped out, and wrecks
#   determinism  a small generated battle ends in the same state with one worker and with all,
#                and twice in a row, and that state, like the Skirmish's, is the one recorded below
#   bad-input    a missing scene, broken content and bad options stop it with a message and a
#                non-zero exit code
cmake_minimum_required(VERSION 3.25)

# The final states the battles are known to reach. Work that only makes the battle faster keeps
# them; a change of behaviour that moves them records the new values here and says why.
set(expected_generated_hash 9e0d116e9f872536)  # --units-per-side 12 --seed 7 --frames 900
set(expected_skirmish_hash 03b375bcf44c96f5)

function(run_battle out_var code_var)
  execute_process(COMMAND "${BATTLE}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
  set(${code_var} "${code}" PARENT_SCOPE)
endfunction()

function(expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: no match for '${regex}' in:\n${text}")
  endif()
endfunction()

function(summary_value text key out_var)
  string(REGEX MATCH "\n${key}: ([^\n]*)" m "\n${text}")
  set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "skirmish")
  run_battle(out code --scene Skirmish --quiet)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "exit code ${code}:\n${out}")
  endif()
  expect_match("${out}" "\nsides: Usa 30, Ger 30\n" "both armies placed")
  summary_value("${out}" "winner" winner)
  if(NOT winner MATCHES "^(Usa|Ger)$")
    message(FATAL_ERROR "no winner ('${winner}'):\n${out}")
  endif()
  # The loser has nobody left, the winner somebody.
  summary_value("${out}" "living" living)
  expect_match("${living}" "${winner} [1-9]" "the winner's survivors")
  expect_match("${living}" "(Usa|Ger) 0" "the loser wiped out")
  summary_value("${out}" "wrecks" wrecks)
  if(NOT wrecks GREATER_EQUAL 30)
    message(FATAL_ERROR "expected at least the loser's thirty wrecks, got '${wrecks}':\n${out}")
  endif()
  expect_match("${out}" "\nstate hash: ${expected_skirmish_hash}\n" "the Skirmish's recorded final state")
elseif(CHECK STREQUAL "determinism")
  set(battle --units-per-side 12 --seed 7 --frames 900 --quiet)
  set(hashes "")
  foreach(workers 1 0 0 3)
    run_battle(out code ${battle} --workers ${workers})
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "exit code ${code} with ${workers} workers:\n${out}")
    endif()
    summary_value("${out}" "wrecks" wrecks)
    if(NOT wrecks GREATER 0)
      message(FATAL_ERROR "the battle should have seen losses by its end:\n${out}")
    endif()
    summary_value("${out}" "state hash" hash)
    list(APPEND hashes "${workers} workers: ${hash}")
    if(NOT DEFINED first)
      set(first "${hash}")
    elseif(NOT hash STREQUAL first)
      message(FATAL_ERROR "the final state differs between runs:\n${hashes}")
    endif()
  endforeach()
  if(NOT first STREQUAL expected_generated_hash)
    message(FATAL_ERROR "the battle ended in state ${first}, not the recorded ${expected_generated_hash}")
  endif()
  # Another seed is another battle.
  run_battle(out code --units-per-side 12 --seed 8 --frames 900 --quiet)
  summary_value("${out}" "state hash" other)
  if(other STREQUAL first)
    message(FATAL_ERROR "seeds 7 and 8 gave the same final state ${first}")
  endif()
elseif(CHECK STREQUAL "bad-input")
  run_battle(out code --scene NoSuchScene)
  if(code EQUAL 0)
    message(FATAL_ERROR "a missing scene was accepted:\n${out}")
  endif()
  expect_match("${out}" "there is no scene 'NoSuchScene'. Scenes:[^\n]* Skirmish" "missing scene")

  # A template with a misspelt field: the runner names file, line and field and stops.
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/templates/units/Broken.json"
       "{\n  \"scripts\": [\n    { \"type\": \"ShellAuthoring\", \"damagee\": 5 }\n  ]\n}\n")
  file(WRITE "${WORK}/scenes/Empty.json" "{ \"objects\": [] }\n")
  run_battle(out code --content "${WORK}" --scene Empty)
  if(code EQUAL 0)
    message(FATAL_ERROR "broken content was accepted:\n${out}")
  endif()
  expect_match("${out}" "Broken.json:3:[0-9]+:[^\n]*damagee" "content error with its place")

  # Files that used to crash the runner: each is a clean error with its place and exit code 2,
  # and an unusable entry beside the scenes is skipped.
  file(WRITE "${WORK}/templates/units/Broken.json" "{\n  \"scale\": 1e309\n}\n")
  file(CREATE_LINK "Loop.json" "${WORK}/scenes/Loop.json" SYMBOLIC)
  run_battle(out code --content "${WORK}" --scene Empty)
  if(NOT code EQUAL 2)
    message(FATAL_ERROR "a number beyond the double range: exit code ${code}, not 2:\n${out}")
  endif()
  expect_match("${out}" "Broken.json:2:12: [^\n]*1e309 is beyond the range of a double" "number beyond double")
  file(REMOVE "${WORK}/scenes/Loop.json")
  # A scenario that is a FIFO is refused at once, not waited on.
  execute_process(COMMAND mkfifo "${WORK}/play.json" RESULT_VARIABLE made)
  if(made EQUAL 0)
    execute_process(COMMAND "${BATTLE}" --scenario "${WORK}/play.json" OUTPUT_VARIABLE out ERROR_VARIABLE err
                    RESULT_VARIABLE code TIMEOUT 60)
    if(NOT code EQUAL 2)
      message(FATAL_ERROR "a FIFO scenario: exit code ${code}, not 2:\n${out}${err}")
    endif()
    expect_match("${err}" "play.json: cannot be read: not a regular file" "FIFO scenario")
  endif()

  # A scene without two sides has no battle to run.
  file(REMOVE "${WORK}/templates/units/Broken.json")
  run_battle(out code --content "${WORK}" --scene Empty)
  if(code EQUAL 0)
    message(FATAL_ERROR "a scene without armies was accepted:\n${out}")
  endif()
  expect_match("${out}" "needs living units of two sides" "empty scene")

  foreach(args "--frames;-3" "--workers;many" "--bogus" "--units-per-side;0" "--units-per-side;4;--countries;Usa,Usa"
               "--units-per-side;4;--countries;Usa,Atlantis")
    run_battle(out code ${args})
    if(code EQUAL 0)
      message(FATAL_ERROR "'${args}' was accepted:\n${out}")
    endif()
  endforeach()
  run_battle(out code --help)
  if(NOT code EQUAL 0 OR NOT out MATCHES "--units-per-side")
    message(FATAL_ERROR "--help:\n${out}")
  endif()
else()
  message(FATAL_ERROR "unknown CHECK '${CHECK}'")
endif()
