#pragma once

#include <array>
#include <cstddef>

namespace halvorin
{

/** An analog transfer function Q(s) / P(s) of a given order, coefficients in
    ascending powers of s (element 0 is the constant term). */
template <int Order>
struct AnalogPrototype
{
    static constexpr int order = Order;

    std::array<double, Order + 1> denominator {};
    std::array<double, Order + 1> numerator {};
};

/** A circuit's transfer function kept as data: every coefficient of P(s) and Q(s)
    is a polynomial in the circuit's controls (knob positions, switched
    resistances), stored as its weights on one fixed list of monomials. The
    weights already fold in the component values, so a table row reads like the
    circuit analysis it came from. */
template <int Order, int NumMonomials>
struct CircuitPolynomials
{
    using Monomials = std::array<double, NumMonomials>;

    std::array<Monomials, Order + 1> denominator {};
    std::array<Monomials, Order + 1> numerator {};

    /** Evaluates every coefficient for one set of monomial values, in double precision. */
    constexpr AnalogPrototype<Order> evaluate (const Monomials& monomials) const noexcept
    {
        AnalogPrototype<Order> prototype;
        for (int k = 0; k <= Order; ++k)
        {
            prototype.denominator[static_cast<std::size_t> (k)] = weightedSum (denominator[static_cast<std::size_t> (k)], monomials);
            prototype.numerator[static_cast<std::size_t> (k)] = weightedSum (numerator[static_cast<std::size_t> (k)], monomials);
        }
        return prototype;
    }

private:
    static constexpr double weightedSum (const Monomials& weights, const Monomials& monomials) noexcept
    {
        double sum = 0.0;
        for (std::size_t j = 0; j < weights.size(); ++j)
            sum += weights[j] * monomials[j];
        return sum;
    }
};

} // namespace halvorin
