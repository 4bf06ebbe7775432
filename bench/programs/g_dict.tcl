set d [dict create]
for {set i 1} {$i <= 100000} {incr i} { dict set d "k$i" $i }
set s 0
for {set i 1} {$i <= 100000} {incr i} { set s [expr {$s + [dict get $d "k$i"]}] }
puts $s
