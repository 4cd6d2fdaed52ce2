#!/usr/bin/env bash
# Renders the manual page and fails on any warning groff gives.
set -u
warnings=$(groff -man -ww -z "$1" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$warnings" ]; then
  echo "groff exit status $status"
  echo "$warnings"
  exit 1
fi
echo "manual page renders without warnings"
