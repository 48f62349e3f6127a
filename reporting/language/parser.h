#pragma once

#include "reporting/language/expression.h"

#include <vector>

namespace dorvik::reporting {

// A piece of template language text: memo expressions and scripts are read by the same rules.
struct Token {
    enum class Kind { Word, Number, Text, Quoted, Symbol, Error, End };
    Kind kind = Kind::End;
    QString text;     // a word in lower case, a symbol, a text's value, an error's message
    QString spelling; // a word as written
    double number = 0;
    int line = 1;
};

// Words (Page# with its mark), numbers ($hex too), texts ('..' joined with #13-style character
// codes), "quoted" field names and symbols; comments and spaces dropped. A token that cannot
// be read becomes an error the parser reports where it meets it.
std::vector<Token> tokenize(const QString& text);

// What a parser could not read, and on which line.
struct SyntaxError {
    int line;
    QString what;
};

// The grammar of expressions, with Pascal's precedence: comparisons < additive (+ - or) <
// multiplicative (* / div mod and) < unary (not -). Names are read by word(), which a parser
// of a richer language (the script's statements) extends.
class ExpressionParser {
public:
    explicit ExpressionParser(const QString& text);
    virtual ~ExpressionParser() = default;

    // Deeper nesting (of expressions and of the statements around them) or longer chains of
    // operators are refused, so a hostile template cannot exhaust the stack while what it
    // says is parsed, run or freed.
    static constexpr int MaxNesting = 200, MaxOperators = 2000;

    ExprPtr expression();
    // The whole text as one expression.
    ExprPtr whole();

protected:
    // A word where an operand stands: a literal, a call, a field or a variable.
    virtual ExprPtr word();
    // name(arguments): a function of the language or an aggregate.
    virtual ExprPtr call();

    const Token& peek(qsizetype ahead = 0) const;
    bool at(Token::Kind kind) const { return peek().kind == kind; }
    bool isWord(const char* w, qsizetype ahead = 0) const;
    bool isSymbol(const char* s, qsizetype ahead = 0) const;
    bool acceptWord(const char* w);
    bool acceptSymbol(const char* s);
    void expectSymbol(const char* s);
    void expectWord(const char* w);
    [[noreturn]] void fail(const QString& what) const;
    static QString shown(const Token& t);
    QString name();
    // The spelling of the word just read.
    QString spelling() const { return tokens_[size_t(pos_ - 1)].spelling; }
    static ExprPtr literal(Value v);
    // Whether a word (in lower case) is a constant of the language.
    static bool isConstant(const QString& lowerName);

    // Counts one level of nesting while it lives.
    struct Nest {
        explicit Nest(ExpressionParser& p);
        ~Nest() { --p.nesting_; }
        ExpressionParser& p;
    };

    std::vector<Token> tokens_;
    qsizetype pos_ = 0;
    int nesting_ = 0;
    QString endOfText_ = QStringLiteral("výraz končí předčasně"); // what running out of text is called

private:
    ExprPtr operands(int level);
    ExprPtr factor();
    ExprPtr primary();
    ExprPtr reference();
    Expr named();

    int operators_ = 0;
};

} // namespace dorvik::reporting
