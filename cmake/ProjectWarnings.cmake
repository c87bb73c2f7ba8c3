# Our own targets build warning-free; third-party code keeps its own flags.
function(project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
