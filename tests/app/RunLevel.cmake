# Plays a level scenario in the battle runner and checks what it prints. Invoked by ctest as
#   cmake -DBATTLE=<runner> -DSCENARIO=<file> -DLEVEL=<scene> -DRESULT=<Victory|Defeated> -P RunLevel.cmake
# or, with -DCHECK=bad-scenario -DWORK=<scratch dir>, feeds it scenarios that name what a level
# does not have.
cmake_minimum_required(VERSION 3.25)

function(expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: no match for '${regex}' in:\n${text}")
  endif()
endfunction()

if(CHECK STREQUAL "bad-scenario")
  file(MAKE_DIRECTORY "${WORK}")
  # name | scenario text | what the message must say. Broken files themselves are the in-process
  # tests' business (tests/app/battle); these name what the level does not have.
  set(cases
    "no such scene|{ \"scene\": \"Nowhere\" }|there is no scene 'Nowhere'"
    "no level|{ \"scene\": \"Skirmish\" }|scene 'Skirmish' is no level: it has no LevelRules"
    "no such object|{ \"scene\": \"Level1\", \"actions\": [\n  { \"frame\": 3, \"call\": \"Game Flow/Gates\", \"operation\": \"StartBattle\" } ] }|broken.json:2:[0-9]+: actions\\[0\\].call: scene 'Level1' has no active object 'Game Flow/Gates'"
    "no such operation|{ \"scene\": \"Level1\", \"actions\": [\n  { \"frame\": 3, \"call\": \"Game Flow/Game States\", \"operation\": \"Win\" } ] }|broken.json:2:[0-9]+: actions\\[0\\].operation: unknown operation 'Win'"
    "operation of another object|{ \"scene\": \"Level1\", \"actions\": [\n  { \"frame\": 3, \"call\": \"Game Flow/Money\", \"operation\": \"StartBattle\" } ] }|'Money' carries no GameStatesMachine for StartBattle"
    "tap behind the camera|{ \"scene\": \"Level1\", \"actions\": [\n  { \"frame\": 3, \"tap\": [0, 0, -500] } ] }|broken.json:2:[0-9]+: actions\\[0\\].tap: \\(0.00, 0.00, -500.00\\) is behind the main camera"
    "tap off the screen|{ \"scene\": \"Level1\", \"actions\": [ { \"frame\": 2, \"select\": 0 },\n  { \"frame\": 3, \"tap\": [400, 0, 0] } ] }|broken.json:2:[0-9]+: actions\\[1\\].tap: \\(400.00, 0.00, 0.00\\) is off the screen"
    "unit id past the list|{ \"scene\": \"Level1\", \"actions\": [\n  { \"frame\": 3, \"select\": 4 } ] }|broken.json:2:[0-9]+: actions\\[0\\].select: unit id 4 is past the level's 4 placeable units"
    "no scenario file|-|there is no scenario file '.*missing.json'"
  )
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 text)
    list(GET parts 2 message)
    string(REPLACE "\\n" "\n" text "${text}")
    set(file "${WORK}/broken.json")
    if(text STREQUAL "-")
      set(file "${WORK}/missing.json")
    else()
      file(WRITE "${file}" "${text}")
    endif()
    execute_process(COMMAND "${BATTLE}" --scenario "${file}" OUTPUT_VARIABLE out ERROR_VARIABLE err
                    RESULT_VARIABLE code)
    if(NOT code EQUAL 2)
      message(FATAL_ERROR "${name}: exit code ${code}, not 2:\n${out}${err}")
    endif()
    expect_match("${err}" "${message}" "${name}")
  endforeach()
  return()
endif()

execute_process(COMMAND "${BATTLE}" --scenario "${SCENARIO}" OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}:\n${out}${err}")
endif()
expect_match("${out}" "^level: ${LEVEL}" "the level")
expect_match("${out}" "\nt=0\\.0[0-9]s money: [0-9]+\n" "the starting amount, announced in the first frame")
expect_match("${out}" "\nt=[0-9.]+s placed: [A-Za-z]+ at \\([-0-9., ]+\\) for [A-Za-z]+(, owner stamp for [A-Za-z]+ pending)?\n" "a placement")
expect_match("${out}" "\nt=[0-9.]+s removed: a unit of price [0-9]+\n" "a removal")
expect_match("${out}" "\nt=[0-9.]+s battle started\n" "the battle's start")
expect_match("${out}" "\nt=[0-9.]+s counts: [A-Za-z]+ [0-9]+, [A-Za-z]+ [0-9]+\n" "the side counts")
# The analytics report comes before the result's other listeners.
expect_match("${out}" "\nt=[0-9.]+s event: LevelEnded Level=${LEVEL} Reason=${RESULT} Play time=[0-9]+\\.[0-9][0-9]\nt=[0-9.]+s result: ${RESULT}\n"
             "the LevelEnded event, then the result")
expect_match("${out}" "\nresult: ${RESULT}\nstate: Paused\nmoney: -?[0-9]+\ncounts: [^\n]+\nframes: [0-9]+\n" "the summary")
