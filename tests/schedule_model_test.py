#!/usr/bin/env python3
"""Random loans through the built amortize, each amortize.txt compared byte
for byte with a separate model: exact rational arithmetic for every month
step, stored to single precision with ties away from zero, and the money
field taken from exact decimal digits.

usage: schedule_model_test.py AMORTIZE [LOANS] [SEED]
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 400
SINGLE_MAX = Fraction(struct.unpack('<f', b'\xff\xff\x7f\x7f')[0])
SMALLEST_NORMAL = Fraction(2) ** -126
ties = 0


def store(value):
    """The nearest single, ties away from zero; +0 below 2^-126; overflow at 2^126."""
    global ties
    if value == 0:
        return Fraction(0)
    magnitude = abs(value)
    if magnitude >= Fraction(2) ** 126:
        return -SINGLE_MAX if value < 0 else SINGLE_MAX
    exponent = magnitude.numerator.bit_length() - magnitude.denominator.bit_length()
    while Fraction(2) ** exponent > magnitude:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= magnitude:
        exponent += 1
    unit = Fraction(2) ** (exponent - 23)
    scaled = magnitude / unit
    whole = int(scaled)
    if scaled - whole == Fraction(1, 2) and whole % 2 == 0:
        ties += 1  # a tie that rounding to even would send the other way
    rounded = int(scaled + Fraction(1, 2)) * unit
    if rounded < SMALLEST_NORMAL:
        return Fraction(0)
    return -rounded if value < 0 else rounded


def money(value):
    magnitude = abs(value)
    if magnitude == 0:
        text = '0.00'
    else:
        exact = Decimal(magnitude.numerator) / Decimal(magnitude.denominator)
        sign, digit_tuple, power = exact.as_tuple()
        digits = ''.join(map(str, digit_tuple))
        exponent = len(digits) + power - 1
        digits = (digits + '0' * 12)[:12]
        if exponent < 12:
            kept = Decimal(digits) * Decimal(10) ** (exponent - 11)
            thousandths = int((kept * 1000).to_integral_value(rounding='ROUND_FLOOR'))
            hundredths = thousandths // 10 + (1 if thousandths % 10 >= 5 else 0)
            whole, cents = divmod(hundredths, 100)
            text = (str(whole) if whole else '') + '.%02d' % cents
        else:
            leading = int(digits[:4])
            three = leading // 10 + (1 if leading % 10 >= 5 else 0)
            if three == 1000:
                three, exponent = 100, exponent + 1
            text = '%d.%02dE%d' % (three // 100, three % 100, exponent)
    return (('-' if value < 0 else '') + text).rjust(8)


def schedule(amount, rate, payment):
    """The file's bytes, or None for a schedule that never ends."""
    loan = store(Fraction(float(amount)))
    annual = store(Fraction(float(rate)))
    payment = store(Fraction(float(payment)))
    monthly = store(Fraction(float(annual) * 0.01 / 12))  # evaluated in double
    lines = [' payment   interest   principal   balance']
    balance = store(loan)
    month = 0
    kept = None  # (balance, payment) after the latest power-of-two month
    while balance > 0:
        before = balance
        interest = store(balance * monthly)
        if not balance > payment:
            payment = store(balance + interest)
        principal = store(payment - interest)
        balance = store(balance - principal)
        month += 1
        lines.append('%s  %s  %s    %s   %d' % (money(payment), money(interest), money(principal),
                                              money(balance), month))
        lines.append('-' * 79)
        if monthly >= -1:
            if balance > 0 and not balance < before:
                return None
        else:
            # The balance swings; only a state met before proves no end.
            if month >= 2 and (balance, payment) == kept:
                return None
            if month & (month - 1) == 0:
                kept = (balance, payment)
    return ''.join(line + '\r\n' for line in lines).encode()


def main():
    program = os.path.abspath(sys.argv[1])
    # The words the program runs behind (wine, for example), as for the other runners.
    wrapper = os.environ.get('TOOL_WRAPPER', '').split()
    loans = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    generator = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 2026)
    checked = 0
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(loans):
            amount = '%.2f' % generator.uniform(100, 500000)
            rate = generator.choice(['%.1f' % generator.uniform(0, 25),
                                     '%.3f' % generator.uniform(0, 25),
                                     str(generator.randint(0, 30))])
            months = generator.randint(6, 400)
            r = float(rate) / 1200
            level = float(amount) / months if r == 0 else float(amount) * r / (1 - (1 + r) ** -months)
            payment = '%.2f' % (level * generator.uniform(1.0, 1.3))
            expected = schedule(amount, rate, payment)
            if expected is None:
                continue
            answers = 'n%s\n%s\n%s\n' % (amount, rate, payment) + '\n' * (months // 12 + 1)
            run = subprocess.run(wrapper + [program], input=answers.encode(), cwd=folder,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
            with open(folder + '/amortize.txt', 'rb') as file:
                got = file.read()
            if run.returncode != 0 or got != expected:
                # How the run ended tells a program that failed from a wrong figure.
                print('loan %s at %s %% paying %s: status %d, standard error %r'
                      % (amount, rate, payment, run.returncode, run.stderr))
                for want, have in zip(expected.split(b'\r\n'), got.split(b'\r\n')):
                    if want != have:
                        print('loan %s at %s %% paying %s:\n expected %r\n got      %r'
                              % (amount, rate, payment, want, have))
                        break
                return 1
            checked += 1
    print('%d schedules equal, %d stores were ties' % (checked, ties))
    return 0 if checked > loans // 2 and ties > 0 else 1


if __name__ == '__main__':
    sys.exit(main())
