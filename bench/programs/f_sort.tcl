set lines {}
for {set i 1} {$i <= 100000} {incr i} { lappend lines [expr {$i * 7919 % 100003 + 1000000}] }
set lines [lsort $lines]
puts [lindex $lines 0]
puts [lindex $lines end]
